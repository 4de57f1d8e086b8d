/*
 * Draws a check box whose image and text sit in separate boxes, both offset from the control's
 * top-left corner. Draw builds markRect on the way, because FocusRect only returns that field and
 * DrawFocusMark reads it last. TextExtent finds where the aligned text lies, so the mark follows
 * the text and not its whole box.
 */
#include "skin/CheckButtonCtrlEx.h"

#include <algorithm>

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

// Where the text lies in `area`, laid out with the control's font and alignment.
RECT CheckButtonCtrlEx::TextExtent(HDC hdc, const RECT& area) {
    RECT measured = area;
    HGDIOBJ previous = font ? SelectObject(hdc, font) : nullptr;
    // DT_CALCRECT measures without drawing; only the size is used, and the position is worked out
    // from the alignment flags below.
    DrawTextW(hdc, text.c_str(), -1, &measured, textFormat | DT_CALCRECT);
    if (font) SelectObject(hdc, previous);
    const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // Text larger than the area is cut to it, so the result never reaches outside `area`.
    const LONG width = std::min(measured.right - measured.left, areaWidth);
    const LONG height = std::min(measured.bottom - measured.top, areaHeight);
    LONG left = area.left, top = area.top;
    if (textFormat & DT_RIGHT) left = area.right - width;
    // Centring splits the spare room: in an area 100 wide that starts at 20, text 40 wide starts
    // at 20 + 30 = 50.
    if (textFormat & DT_CENTER) left = area.left + (areaWidth - width) / 2;
    // DrawTextW honours DT_VCENTER and DT_BOTTOM only for single-line text, so both flags are
    // tested.
    if ((textFormat & DT_SINGLELINE) && (textFormat & DT_VCENTER))
        top = area.top + (areaHeight - height) / 2;
    if ((textFormat & DT_SINGLELINE) && (textFormat & DT_BOTTOM)) top = area.bottom - height;
    return RECT{left, top, left + width, top + height};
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
    RECT imageRect{r.left + imagePlacement.x, r.top + imagePlacement.y,
                   r.left + imagePlacement.x + imagePlacement.width,
                   r.top + imagePlacement.y + imagePlacement.height};
    markRect = imageRect;
    if (text.empty()) {
        InflateRect(&markRect, 2, 2);
        DrawFocusMark(hdc);
        return 1;
    }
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
    RECT extent = TextExtent(hdc, area);
    // UnionRect ignores an empty rectangle, so with a zero-sized image the mark surrounds the text
    // alone.
    UnionRect(&markRect, &imageRect, &extent);
    InflateRect(&markRect, 2, 1);
    DrawFocusMark(hdc);
    return 1;
}
