/*
 * Sets up an off-screen bitmap for one paint, fills areas of it and copies them to the window; the
 * destructor releases everything.
 */
#include "skin/BufferedPaint.h"

BufferedPaint::BufferedPaint(HWND hwnd, int width, int requestedHeight) : hwnd(hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    height = requestedHeight > 0 ? requestedHeight : client.bottom - client.top;
    window = GetDC(hwnd);
    memory = CreateCompatibleDC(window);
    bitmap = CreateCompatibleBitmap(window, width, height);
    // The DC's original bitmap is remembered, because the destructor must select it back before
    // deleting ours.
    if (memory && bitmap) previous = SelectObject(memory, bitmap);
}

BufferedPaint::~BufferedPaint() {
    if (previous) SelectObject(memory, previous);
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (window) ReleaseDC(hwnd, window);
}

void BufferedPaint::Fill(const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(memory, &rect, brush);
    DeleteObject(brush);
}

void BufferedPaint::Present(int x, int y, int cx, int cy) {
    // Source and target share x and y, so a partial copy lands where it was drawn.
    if (window && memory) BitBlt(window, x, y, cx, cy, memory, x, y, SRCCOPY);
}
