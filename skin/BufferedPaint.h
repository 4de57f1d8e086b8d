// Double-buffered painting of a skinned window: a memory DC with a bitmap of the
// given size, copied to the window's DC at the end. Usable from a repaint thread.
#pragma once

#include "platform/win32.h"

class BufferedPaint {
public:
    // A height of 0 takes the client height.
    BufferedPaint(HWND hwnd, int width, int height = 0);
    BufferedPaint(const BufferedPaint&) = delete;
    BufferedPaint& operator=(const BufferedPaint&) = delete;
    ~BufferedPaint();

    HDC Dc() const { return memory; }
    int Height() const { return height; }
    void Fill(const RECT& rect, COLORREF colour);
    // Copies the area (x, y, cx, cy) of the buffer to the same place of the window.
    void Present(int x, int y, int cx, int cy);

private:
    HWND hwnd;
    HDC window = nullptr;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    int height = 0;
};
