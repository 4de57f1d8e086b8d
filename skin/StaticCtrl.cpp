/*
 * Draws a control's optional bitmap and then its text into a device context, under the control's
 * lock. The text is measured before it is drawn, because the measured height decides where
 * multi-line text starts.
 */
#include "skin/StaticCtrl.h"

StaticCtrl::StaticCtrl(HWND owner, int left, int top, int right, int bottom)
    : CommonCtrl(owner, left, top, right, bottom) {}

int StaticCtrl::Draw(HDC hdc) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!visible) return 0;
    if (useBitmap) DrawBitmap(hdc, stateBitmaps[0]);
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, textColor);
    HGDIOBJ previous = font ? SelectObject(hdc, font) : nullptr;
    RECT drawing = rect.rect;
    RECT measuring = rect.rect;
    DrawTextW(hdc, text.c_str(), -1, &measuring, textFormat | DT_CALCRECT);
    // DrawTextW does not centre wrapped text vertically; edit-control text is centred here.
    int measuredHeight = measuring.bottom - measuring.top;
    // A 100-pixel control with 40 pixels of text starts 30 pixels lower. Text as tall as the
    // control or taller keeps the original top.
    if ((textFormat & DT_EDITCONTROL) && rect.Height() > measuredHeight) {
        drawing.top += (rect.Height() - measuredHeight) / 2;
    }
    DrawTextW(hdc, text.c_str(), -1, &drawing, textFormat);
    if (font) {
        SelectObject(hdc, previous);
        InvalidateRect(owner, &rect.rect, FALSE);
    }
    drawnRect = measuring;
    return 1;
}
