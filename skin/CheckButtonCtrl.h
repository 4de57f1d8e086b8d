// A check box: a button with a checked flag and a second image set for it. A click
// does not toggle it; the dialog does in its command handler.
#pragma once

#include "skin/ButtonCtrlEx.h"

class CheckButtonCtrl : public ButtonCtrlEx {
public:
    CheckButtonCtrl(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
    virtual void SetChecked(int flag);
    virtual int IsChecked();
    virtual void SetCheckedBitmaps(HBITMAP normal, HBITMAP hover, HBITMAP pressed,
                                   HBITMAP disabled);
    DWORD WindowStyle() override;
    int WindowCheckState() override;

protected:
    HBITMAP CurrentImage();

    HBITMAP checkedBitmaps[4] = {nullptr, nullptr, nullptr, nullptr};
    int checked = 0;
};
