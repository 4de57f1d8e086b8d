/*
 * Pairs a windowless control with a real child window and keeps the two in step. The constructor
 * creates the window, hooks its procedure and runs the first Sync; later Sync calls push across
 * only what differs from the cached copies. Messages reach Proc, which finds its object through
 * the window's user data and hands what it doesn't answer to the class's original procedure.
 */
#include "skin/ControlWindow.h"

ControlWindow::ControlWindow(HWND parent, CommonCtrl& owned) : control(owned) {
    rect = control.GetRect()->rect;
    const int id = control.GetId();
    window = CreateWindowExW(
        WS_EX_TRANSPARENT, control.WindowClass(), L"", WS_CHILD | control.WindowStyle(), rect.left,
        rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id < 0 ? 0 : id)), nullptr, nullptr);
    if (window == nullptr) return;
    // The object pointer goes in before the procedure is swapped, because Proc looks it up on
    // every message.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    baseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlWindow::Proc)));
    Sync();
}

ControlWindow::~ControlWindow() {
    // The parent may have destroyed the window already. If it still exists, clearing the pointer
    // makes Proc fall back to default handling instead of reaching a dead object.
    if (IsWindow(window)) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

void ControlWindow::Sync() {
    if (window == nullptr) return;
    const std::wstring label = control.WindowName();
    if (label != text) {
        text = label;
        SetWindowTextW(window, text.c_str());
    }
    const bool nowEnabled = control.IsEnabled();
    if (nowEnabled != enabled) {
        enabled = nowEnabled;
        EnableWindow(window, enabled ? TRUE : FALSE);
    }
    const bool nowVisible = control.IsVisible();
    if (nowVisible != visible) {
        visible = nowVisible;
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
    }
    const int nowCheck = control.WindowCheckState();
    if (nowCheck != check) {
        check = nowCheck;
        SendMessageW(window, BM_SETCHECK, static_cast<WPARAM>(check), 0);
    }
    const RECT nowRect = control.GetRect()->rect;
    if (!EqualRect(&nowRect, &rect)) {
        rect = nowRect;
        MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   FALSE);
    }
}

LRESULT CALLBACK ControlWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_NCHITTEST:
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            // Marks the area as painted without drawing; otherwise Windows would keep sending
            // WM_PAINT.
            ValidateRect(hwnd, nullptr);
            return 0;
        case BM_GETCHECK:
            // Answered from the control itself, so the reply is current even between two Syncs.
            return self->control.WindowCheckState();
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            self->control.SetFocused(message == WM_SETFOCUS);
            // As a BS_NOTIFY button tells its dialog.
            if (message == WM_SETFOCUS)
                SendMessageW(GetParent(hwnd), WM_COMMAND,
                             MAKEWPARAM(GetDlgCtrlID(hwnd), BN_SETFOCUS),
                             reinterpret_cast<LPARAM>(hwnd));
            break;
    }
    return CallWindowProcW(self->baseProc, hwnd, message, wParam, lParam);
}
