// The child window of a skinned control: its label as window text, the class and style
// of the standard control it acts as, its visibility, enabled and check state. The
// keyboard reaches the control through it and a screen reader names it. It draws nothing
// and lets the mouse through: the skin draws the control and the dialog routes the mouse.
#pragma once

#include "skin/CommonCtrl.h"

#include "platform/win32.h"

#include <string>

class ControlWindow {
public:
    // Creates the window (hidden, disabled, as the control is) on the dialog's thread.
    ControlWindow(HWND parent, CommonCtrl& control);
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;
    ~ControlWindow();

    HWND Handle() const { return window; }
    CommonCtrl& Control() { return control; }
    // Brings the window up to date with its control; on the dialog's thread.
    void Sync();

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CommonCtrl& control;
    HWND window = nullptr;
    WNDPROC baseProc = nullptr;
    // What the window shows now.
    std::wstring text;
    bool visible = false, enabled = true;
    int check = BST_UNCHECKED;
    RECT rect{};
};
