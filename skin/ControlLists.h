// The two control lists of a skinned dialog and the mouse routing over them: the
// routed list (button kinds, which take the mouse) and the painted list (everything
// drawn, in drawing order). Built in OnInitDialog, before any repaint thread runs;
// owns the controls.
#pragma once

#include "skin/ButtonCtrlEx.h"
#include "skin/CommonCtrl.h"
#include "skin/ControlWindow.h"

#include <memory>
#include <vector>

class ControlLists {
public:
    ControlLists() = default;
    ControlLists(const ControlLists&) = delete;
    ControlLists& operator=(const ControlLists&) = delete;

    template <typename T>
    T* AddRouted(T* control) {
        static_assert(std::is_base_of<ButtonCtrlEx, T>::value, "only button kinds take the mouse");
        owned.emplace_back(control);
        routed.push_back(control);
        return control;
    }
    template <typename T>
    T* AddPainted(T* control) {
        owned.emplace_back(control);
        painted.push_back(control);
        return control;
    }
    // Routed controls are drawn last, over the painted ones.
    void FinishBuild();

    // Every control sees every event, in list order; each returns the sum of results.
    int MouseMove(int x, int y, bool leftButtonDown);
    int LButtonDown(int x, int y);
    int LButtonUp(int x, int y);
    // The pointer left the window: no control stays hovered or pressed.
    void MouseLeave();
    void DrawAll(HDC hdc);

    // The control's child window (ControlWindow), made now: the order of these calls is
    // the tab order. Dialog thread, after the controls are built.
    void CreateWindowFor(HWND parent, CommonCtrl* control);
    // Every control still without one gets its window, in list order.
    void CreateRemainingWindows(HWND parent);
    // Brings every window up to date with its control; a focused control that is hidden
    // or disabled now hands the focus to the next tab stop. Dialog thread.
    void SyncWindows();
    // The focus mark shows while the dialog shows focus cues.
    void SetFocusCues(bool shown);
    HWND WindowOf(const CommonCtrl* control) const;

private:
    std::vector<std::unique_ptr<CommonCtrl>> owned;
    std::vector<ButtonCtrlEx*> routed;
    std::vector<CommonCtrl*> painted;
    std::vector<std::unique_ptr<ControlWindow>> windows;
    bool syncing = false;
};
