// A text, an image, or a text over an image; never reacts to the mouse.
#pragma once

#include "skin/CommonCtrl.h"

class StaticCtrl : public CommonCtrl {
public:
    StaticCtrl(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
};
