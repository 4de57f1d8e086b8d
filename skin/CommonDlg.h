// The base of every skinned window: turns the dialog messages into a few virtual
// operations, centres the window, lets a press on the background drag it, captures
// the mouse while a control is pressed, asks for WM_MOUSELEAVE after each move (a
// pointer that leaves fast gives no last move outside, and hover looks would stay),
// ends the dialog on OK and Cancel, and shows focus cues while the keyboard was used
// last (a key shows them, a click hides them).
#pragma once

#include "platform/win32.h"

#include <atomic>

class CommonDlg {
public:
    CommonDlg();
    CommonDlg(const CommonDlg&) = delete;
    CommonDlg& operator=(const CommonDlg&) = delete;
    virtual ~CommonDlg();

    virtual INT_PTR OnInitDialog(HWND hwnd);
    virtual INT_PTR HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT_PTR OnCommand(WPARAM wParam, LPARAM lParam);
    virtual INT_PTR OnNotifyCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnPaint();
    virtual void OnCreate();
    virtual int GetDpiX();
    virtual int ScaleByDpi(int value);
    virtual void FillSolid(HDC hdc, const RECT* rect, COLORREF colour);

    // The focus cues changed: shown after a key, hidden after a click.
    virtual void OnFocusCues(bool shown);
    bool FocusCuesShown() const { return focusCues.load(); }

    // Sends WM_CLOSE to the dialog window.
    void SendClose();
    HWND GetHwnd() const { return hwnd; }

    enum CloseCommand { kCloseOnCancel = 1, kCloseOnOk = 2 };

protected:
    // Set once on the dialog's thread when the window exists; other threads (painters,
    // workers, whoever waits for the window) may read it at any time.
    std::atomic<HWND> hwnd{nullptr};
    int useDesignSize = 0;
    int designWidth = 0;
    int designHeight = 0;
    unsigned closeCommands = kCloseOnCancel | kCloseOnOk;

private:
    // The dialog asked to hear when the pointer leaves (dialog thread only).
    bool trackingLeave = false;
    std::atomic<bool> focusCues{false};
};
