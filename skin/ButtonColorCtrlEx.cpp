/*
 * Draws a button as flat colours chosen by its state, with text and focus mark on top. The setters
 * and Draw take the same lock, so a repaint never sees a half-changed set of colours.
 */
#include "skin/ButtonColorCtrlEx.h"

using Guard = std::lock_guard<std::recursive_mutex>;

ButtonColorCtrlEx::ButtonColorCtrlEx(HWND owner, int left, int top, int right, int bottom)
    : ButtonCtrlEx(owner, left, top, right, bottom) {}

void ButtonColorCtrlEx::SetBorderColors(COLORREF normal, COLORREF hover, COLORREF pressedColour,
                                        COLORREF disabled) {
    Guard guard(lock);
    borderColors[0] = normal;
    borderColors[1] = hover;
    borderColors[2] = pressedColour;
    borderColors[3] = disabled;
}

void ButtonColorCtrlEx::SetBorderWidth(int width) {
    Guard guard(lock);
    borderWidth = width;
}

void ButtonColorCtrlEx::SetFillColors(COLORREF normal, COLORREF hover, COLORREF pressedColour,
                                      COLORREF disabled) {
    Guard guard(lock);
    fillColors[0] = normal;
    fillColors[1] = hover;
    fillColors[2] = pressedColour;
    fillColors[3] = disabled;
}

int ButtonColorCtrlEx::Draw(HDC hdc) {
    Guard guard(lock);
    if (!visible) return 0;
    COLORREF inner = 0, outer = 0;
    // Any other state leaves both colours at 0, which skips the fills and keeps the earlier text
    // colour.
    if (state >= 0 && state <= 3) {
        inner = fillColors[state];
        outer = borderColors[state];
        textColor = stateColors[state];
    }
    if (hdc == nullptr) return 0;
    // The border colour fills the whole button and the inner fill then covers all but the edge: at
    // width 2, a 100 by 30 button gets a 96 by 26 inside. Colour 0, which is also black, means no
    // fill.
    if (outer != 0) FillSolid(hdc, &rect.rect, outer);
    if (inner != 0) {
        RECT shrunk = rect.rect;
        InflateRect(&shrunk, -borderWidth, -borderWidth);
        FillSolid(hdc, &shrunk, inner);
    }
    if (!text.empty()) DrawTextIn(hdc, rect.rect, font);
    DrawFocusMark(hdc);
    return 1;
}

RECT ButtonColorCtrlEx::FocusRect() {
    RECT area = rect.rect;
    InflateRect(&area, -(borderWidth + 2), -(borderWidth + 2));
    return area;
}
