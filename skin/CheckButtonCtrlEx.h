// A check box whose image and text each have their own place inside the control.
#pragma once

#include "skin/CheckButtonCtrl.h"

struct CtrlPlacement {
    int x;
    int y;
    int width;
    int height;
};

class CheckButtonCtrlEx : public CheckButtonCtrl {
public:
    CheckButtonCtrlEx(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
    // x and y are relative to the control's top-left corner.
    virtual void SetImagePlacement(int x, int y, int width, int height);
    virtual void SetTextPlacement(int x, int y, int width, int height);

protected:
    CtrlPlacement imagePlacement = {0, 0, 0, 0};
    CtrlPlacement textPlacement = {0, 0, 0, 0};
    RECT markRect = {0, 0, 0, 0};

    RECT FocusRect() override { return markRect; }
    RECT TextExtent(HDC hdc, const RECT& area);
};
