// A flat button drawn with colour fills: an outer fill (the border) and an inner
// fill per state. The colour 0 means "no fill".
#pragma once

#include "skin/ButtonCtrlEx.h"

class ButtonColorCtrlEx : public ButtonCtrlEx {
public:
    ButtonColorCtrlEx(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
    virtual void SetBorderColors(COLORREF normal, COLORREF hover, COLORREF pressed,
                                 COLORREF disabled);
    virtual void SetBorderWidth(int width);
    virtual void SetFillColors(COLORREF normal, COLORREF hover, COLORREF pressed,
                               COLORREF disabled);

protected:
    RECT FocusRect() override;

    COLORREF fillColors[4] = {0, 0, 0, 0};
    COLORREF borderColors[4] = {0, 0, 0, 0};
    int borderWidth = 0;
};
