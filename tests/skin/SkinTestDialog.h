// A skinned dialog for the tests, built the way the system's dialogs are: a global
// pointer for its procedure, routed and painted control lists, mouse routing and
// double-buffered painting.
#pragma once

#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "skin/BufferedPaint.h"
#include "skin/ButtonColorCtrlEx.h"
#include "skin/CheckButtonCtrlEx.h"
#include "skin/CommonDlg.h"
#include "skin/ControlLists.h"
#include "skin/HyLinkCtrlEx.h"
#include "skin/SkinBitmap.h"
#include "skin/StaticCtrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace skintest {

// Exposes a button's drawing state to the tests.
template <typename Base>
class Probe : public Base {
public:
    using Base::Base;
    // The state is read under the button's own lock, which is recursive, so a test may call this
    // while its thread already holds it. Spelling out `this->` is required because the members
    // come from a template base.
    int State() {
        std::lock_guard<std::recursive_mutex> guard(this->lock);
        return this->state;
    }
    bool Pressed() {
        std::lock_guard<std::recursive_mutex> guard(this->lock);
        return this->pressed;
    }
};
using ProbeButton = Probe<ButtonCtrlEx>;

// Posted to the dialog to have a key pressed from inside its own message handling; OnMessage
// passes wParam on as the virtual key.
constexpr UINT kPressKeyMessage = WM_APP + 1;  // wParam: the virtual key
// A test arms this timer on the dialog. When it fires, OnMessage ends the dialog with kGaveUp, so
// a dialog that failed to close gives the result 99 instead of hanging the run.
constexpr UINT_PTR kGiveUpTimer = 77;          // ends a dialog the test expected to close
constexpr INT_PTR kGaveUp = 99;

// Set `build` and `afterInit` before the window is created, since both run inside OnInitDialog.
// Messages enter through the static Proc, reach this object through `current`, and are passed on
// to `controls`.
class TestDlg : public CommonDlg {
public:
    // Proc finds its object only through this pointer, so one TestDlg may live at a time. Messages
    // that arrive before construction or after destruction find it null and get 0, which leaves
    // them to the default dialog handling.
    static inline TestDlg* current = nullptr;
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return current ? current->HandleMessage(hwnd, message, wParam, lParam) : 0;
    }

    // A width of 0 or less turns the design size off; the values are still stored and OnPaint uses
    // them.
    TestDlg(int width, int height, unsigned close = 3) {
        useDesignSize = width > 0;
        designWidth = width;
        designHeight = height;
        closeCommands = close;
        current = this;
    }
    ~TestDlg() override { current = nullptr; }

    std::function<void(TestDlg&)> build;
    std::function<void(TestDlg&)> afterInit;
    ControlLists controls;
    std::atomic<bool> leftButtonDown{false};
    // Guards `commands`. Tests read the list through Commands(), which returns a copy taken under
    // the lock, so the result does not change while they examine it.
    std::mutex commandLock;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    std::atomic<int> paints{0};
    COLORREF background = RGB(255, 255, 255);

    std::vector<std::pair<WPARAM, LPARAM>> Commands() {
        std::lock_guard<std::mutex> guard(commandLock);
        return commands;
    }
    int Width() const { return designWidth; }
    int Height() const { return designHeight; }

    // The order matters: the base prepares the dialog, `build` adds the controls, FinishBuild
    // closes the lists, and only then does `afterInit` see the complete set.
    INT_PTR OnInitDialog(HWND window) override {
        CommonDlg::OnInitDialog(window);
        if (build) build(*this);
        controls.FinishBuild();
        if (afterInit) afterInit(*this);
        return 1;
    }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Coordinates are signed 16-bit values. Going through short turns 0xFFFB into -5 rather
        // than 65531, which matters for points left of or above the client area.
        int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        switch (message) {
            case WM_MOUSEMOVE:
                // A move counts as a drag if either the message or the remembered press says the
                // button is down, so a move sent without MK_LBUTTON still drags after a press.
                controls.MouseMove(x, y, (wParam & MK_LBUTTON) || leftButtonDown.load());
                return 0;
            case WM_LBUTTONDOWN: {
                int sum = controls.LButtonDown(x, y);
                leftButtonDown.store(true);
                return sum;
            }
            case WM_LBUTTONUP:
                leftButtonDown.store(false);
                return controls.LButtonUp(x, y);
            case WM_ERASEBKGND:
                // Reports the background as erased without drawing, because OnPaint fills the
                // whole buffer itself and a separate erase would flicker.
                return 1;
            case kPressKeyMessage:
                platform::PressKey(hwnd, static_cast<UINT>(wParam));
                return 1;
            case WM_TIMER:
                if (wParam == kGiveUpTimer) EndDialog(hwnd, kGaveUp);
                return 1;
        }
        return 0;
    }

    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override {
        std::lock_guard<std::mutex> guard(commandLock);
        commands.emplace_back(wParam, lParam);
        return 1;
    }

    void OnPaint() override {
        // Everything is drawn into the buffer first and shown by one Present. The counter rises
        // last, so a test that sees it grow knows the frame has been presented.
        BufferedPaint paint(hwnd, designWidth);
        paint.Fill(RECT{0, 0, designWidth, paint.Height()}, background);
        controls.DrawAll(paint.Dc());
        paint.Present(0, 0, designWidth, designHeight);
        paints.fetch_add(1);
    }
};

// Skips the test when no display can be opened (CI always has one).
#define REQUIRE_DISPLAY()                                                \
    do {                                                                 \
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display"; \
    } while (0)

// Packs a point the way mouse messages do. The WORD casts keep the low 16 bits, so -5 becomes
// 0xFFFB and OnMessage reads it back as -5.
inline LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// A modeless test dialog from the message box template.
inline HWND Open(TestDlg& dialog) {
    // WM_INITDIALOG is handled during this call, so `dialog` must already be set up. The pump then
    // handles the messages queued by showing the window. A failed creation returns null, which
    // callers assert on.
    HWND hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, TestDlg::Proc, 0);
    if (hwnd) ShowWindow(hwnd, SW_SHOW);
    platform::PumpMessages();
    return hwnd;
}

}  // namespace skintest
