#include "skin/CheckButtonCtrlEx.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CheckButtonCtrlEx::CheckButtonCtrlEx(HWND owner, int left, int top, int right, int bottom)
    : CheckButtonCtrl(owner, left, top, right, bottom) {}

void CheckButtonCtrlEx::SetImagePlacement(int x, int y, int width, int height) {
    Guard guard(lock);
    imagePlacement = CtrlPlacement{x, y, width, height};
}

void CheckButtonCtrlEx::SetTextPlacement(int x, int y, int width, int height) {
    Guard guard(lock);
    textPlacement = CtrlPlacement{x, y, width, height};
}

int CheckButtonCtrlEx::Draw(HDC hdc) {
    Guard guard(lock);
    if (!visible) return 0;
    HBITMAP image = CurrentImage();
    if (hdc == nullptr) return 0;
    const RECT& r = rect.rect;
    if (useBitmap) {
        DrawBitmapAt(hdc, image, r.left + imagePlacement.x, r.top + imagePlacement.y,
                     imagePlacement.width, imagePlacement.height);
    }
    if (text.empty()) return 1;
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, textColor);
    RECT area{r.left + textPlacement.x, r.top + textPlacement.y,
              r.left + textPlacement.x + textPlacement.width,
              r.top + textPlacement.y + textPlacement.height};
    // Measured with the DC's font before the control's own is selected.
    RECT measured = area;
    DrawTextW(hdc, text.c_str(), -1, &measured, textFormat | DT_CALCRECT);
    drawnRect = measured;
    DrawTextIn(hdc, area, font);
    return 1;
}
