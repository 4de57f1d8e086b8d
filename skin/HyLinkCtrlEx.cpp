/*
 * Draws the link under the control's lock: optional bitmap first, then the text, then the focus
 * mark on top.
 */
#include "skin/HyLinkCtrlEx.h"

HyLinkCtrlEx::HyLinkCtrlEx(HWND owner, int left, int top, int right, int bottom)
    : ButtonCtrlEx(owner, left, top, right, bottom) {}

void HyLinkCtrlEx::SetHoverFont(HFONT value) {
    // Draw holds the same lock, so the font can't change halfway through a drawing. The handle is
    // only stored, not deleted here.
    std::lock_guard<std::recursive_mutex> guard(lock);
    hoverFont = value;
}

int HyLinkCtrlEx::Draw(HDC hdc) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!visible) return 0;
    HBITMAP image = TakeStateLook(stateBitmaps);
    if (hdc == nullptr) return 0;
    if (useBitmap) DrawBitmap(hdc, image);
    if (!text.empty()) DrawTextIn(hdc, rect.rect, (state == 1 || state == 2) ? hoverFont : font);
    DrawFocusMark(hdc);
    return 1;
}

RECT HyLinkCtrlEx::FocusRect() { return rect.rect; }
