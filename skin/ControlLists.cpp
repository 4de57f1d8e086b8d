/*
 * Sends mouse events to the routed controls and draws the painted ones in order. Controls are
 * added first, then FinishBuild runs once, as a second call would list the routed ones twice for
 * drawing. The routed and painted lists only point at controls; owned deletes them.
 */
#include "skin/ControlLists.h"

#include <climits>

void ControlLists::FinishBuild() {
    for (auto* control : routed) painted.push_back(control);
}

int ControlLists::MouseMove(int x, int y, bool leftButtonDown) {
    // With the button down, a control the pointer is dragged onto becomes pressed; with it up, one
    // still marked as pressed is released before the hover look is set.
    for (auto* control : routed) {
        if (leftButtonDown) {
            control->OnLButtonDown(x, y);
        } else {
            control->OnLButtonUp(x, y);
        }
    }
    for (auto* control : routed) control->OnMouseMove(x, y);
    return 0;
}

int ControlLists::LButtonDown(int x, int y) {
    int sum = 0;
    for (auto* control : routed) sum += control->OnLButtonDown(x, y);
    return sum;
}

int ControlLists::LButtonUp(int x, int y) {
    int sum = 0;
    for (auto* control : routed) sum += control->OnLButtonUp(x, y);
    return sum;
}

void ControlLists::MouseLeave() {
    // A point that no control's rectangle holds.
    for (auto* control : routed) control->OnMouseMove(INT_MIN, INT_MIN);
}

void ControlLists::CreateWindowFor(HWND parent, CommonCtrl* control) {
    if (control == nullptr || WindowOf(control) != nullptr) return;
    windows.push_back(std::make_unique<ControlWindow>(parent, *control));
}

void ControlLists::CreateRemainingWindows(HWND parent) {
    for (auto& control : owned) CreateWindowFor(parent, control.get());
}

void ControlLists::SyncWindows() {
    // SetFocus sends messages at once, and a handler may call back here; the flag makes such a
    // nested call return.
    if (syncing) return;
    syncing = true;
    HWND focus = GetFocus();
    for (auto& window : windows) {
        window->Sync();
        if (window->Handle() == focus && focus != nullptr &&
            (!IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
            HWND next = GetNextDlgTabItem(GetParent(focus), focus, FALSE);
            if (next != nullptr) SetFocus(next);
        }
    }
    syncing = false;
}

void ControlLists::SetFocusCues(bool shown) {
    for (auto& control : owned) control->SetFocusCues(shown);
}

HWND ControlLists::WindowOf(const CommonCtrl* control) const {
    for (auto& window : windows)
        if (&window->Control() == control) return window->Handle();
    return nullptr;
}

void ControlLists::DrawAll(HDC hdc) {
    for (auto* control : painted) control->Draw(hdc);
}
