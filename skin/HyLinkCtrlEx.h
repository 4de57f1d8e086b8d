// A text link: its own font in the normal and disabled states, the hover font
// (usually underlined) while the mouse is over it or presses it.
#pragma once

#include "skin/ButtonCtrlEx.h"

class HyLinkCtrlEx : public ButtonCtrlEx {
public:
    HyLinkCtrlEx(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
    virtual void SetHoverFont(HFONT font);

protected:
    RECT FocusRect() override;

    HFONT hoverFont = nullptr;
};
