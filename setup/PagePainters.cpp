/*
 * Paints each plain page in two stages: the picture is composed in a PixelFrame and handed to the
 * bitmap, then GDI adds bands and text through the device context holding that bitmap. The order
 * matters, because ToBitmap overwrites the whole bitmap and would erase earlier GDI drawing. What
 * GDI adds never gets back into the frame. PresentAround finally carries the finished buffer to
 * the window.
 */
#include "setup/PagePainters.h"

#include <algorithm>
#include <cwchar>

namespace {

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Copy(HDC window, HDC buffer, int left, int top, int right, int bottom) {
    // Empty strips are skipped, so PresentAround can pass all four without testing them.
    if (right > left && bottom > top)
        BitBlt(window, left, top, right - left, bottom - top, buffer, left, top, SRCCOPY);
}

}  // namespace

void PagePainters::BottomBand(HDC dc, int w, int h) {
    Fill(dc, {0, h - kBandHeight, w, h}, kBottomBand);
}

void PagePainters::Welcome(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView plain, int h,
                           bool optionsOpen) {
    frame.CopyFrom(plain);
    frame.ToBitmap(bitmap);
    if (optionsOpen) Fill(dc, {0, h, frame.Width(), frame.Height()}, kOptionsPanel);
    BottomBand(dc, frame.Width(), h);
}

void PagePainters::Finish(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView finish, int h) {
    frame.CopyFrom(finish);
    frame.ToBitmap(bitmap);
    BottomBand(dc, frame.Width(), h);
}

void PagePainters::Failure(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView greyEmblem,
                           POINT emblem, int h, const wchar_t* text, HFONT font, COLORREF colour) {
    frame.Fill(0xFFFFFFu);
    frame.CopyImage(greyEmblem, static_cast<int>(emblem.x), static_cast<int>(emblem.y));
    frame.ToBitmap(bitmap);
    const int w = frame.Width();
    BottomBand(dc, w, h);
    if (text == nullptr) return;
    // The previous font is put back at the end, because a font still selected into a device
    // context must not be deleted by its owner.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT rect{30, 104, w - 30, 184};
    DrawTextW(dc, text, -1, &rect, DT_WORDBREAK | DT_VCENTER | DT_CENTER);
    if (oldFont) SelectObject(dc, oldFont);
}

void PagePainters::InstallPercent(HDC dc, int progress, HFONT titleFont, int w, int h) {
    wchar_t text[16];
    // The division drops the remainder, so 999 still shows 99% and 100% appears only at 1000.
    std::swprintf(text, 16, L"%d%%", progress / 10);
    HGDIOBJ oldFont = titleFont ? SelectObject(dc, titleFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT rect{w / 2 - 50, h - 80, w / 2 + 50, h - 20};
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    if (oldFont) SelectObject(dc, oldFont);
}

void PagePainters::PresentAround(HDC window, HDC buffer, int w, int clientHeight,
                                 const RECT& spared) {
    // Clamping keeps the strips inside the client area and the edges in order. With w 622, height
    // 580 and a field at (44, 448, 549, 474), the strips are rows 0 to 448, columns 0 to 44 and
    // 549 to 622 beside the field, and rows 474 to 580. A field wholly below the client area
    // leaves just the first strip, covering everything.
    int left = std::clamp(static_cast<int>(spared.left), 0, w);
    int right = std::clamp(static_cast<int>(spared.right), left, w);
    int top = std::clamp(static_cast<int>(spared.top), 0, clientHeight);
    int bottom = std::clamp(static_cast<int>(spared.bottom), top, clientHeight);
    Copy(window, buffer, 0, 0, w, top);
    Copy(window, buffer, 0, top, left, bottom);
    Copy(window, buffer, right, top, w, bottom);
    Copy(window, buffer, 0, bottom, w, clientHeight);
}
