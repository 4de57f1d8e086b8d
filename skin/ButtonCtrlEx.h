// An image button with text: the mouse state machine that turns a click into a
// WM_COMMAND to the owner dialog. The base of every button kind.
#pragma once

#include "skin/CommonCtrl.h"

class ButtonCtrlEx : public CommonCtrl {
public:
    ButtonCtrlEx(HWND owner, int left, int top, int right, int bottom);
    int Draw(HDC hdc) override;
    void SetEnabled(bool enabled) override;

    // Each returns 1 when the event concerned this control, else 0.
    virtual int OnMouseMove(int x, int y);
    virtual int OnLButtonDown(int x, int y);
    virtual int OnLButtonUp(int x, int y);

    // The button that Enter presses when no other push button has the focus.
    void SetDefault(bool isDefault);
    const wchar_t* WindowClass() override;
    DWORD WindowStyle() override;

protected:
    // The image and text colour of the current state (takes the lock's holder's view).
    HBITMAP TakeStateLook(HBITMAP const images[4]);
    RECT FocusRect() override;

    bool isDefault = false;
};
