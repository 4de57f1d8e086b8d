// The keyboard part of the dialog manager: the focus inside a window, Tab and Shift+Tab
// through the tab stops, Space to the focused control, Enter to the focused or default
// push button, Escape as Cancel, Alt+F4 as the system's close, and the focus cues that
// a key shows.
#include "platform/window/WindowTypes.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace platform {
namespace window {
namespace {

// The control last focused in any window, beside the focus each top window keeps for itself. It is
// atomic because GetFocus reads it without switching to the main thread.
std::atomic<HWND> lastFocus{nullptr};
// Set by HandleKey and cleared by NoteMouseInput; InitDialogFocus uses it to decide whether a new
// dialog starts with its cues showing.
std::atomic<bool> keyboardLast{false};

// Climbs the parents to the first window that isn't a child; null if the handle is unknown or the
// chain breaks off.
HWND RootOf(HWND hwnd) {
    for (auto w = Find(hwnd); w; w = Find(w->parent)) {
        if (!w->IsChild()) return w->handle;
    }
    return nullptr;
}

bool IsTabStop(const Window& w) {
    const DWORD style = w.style.load();
    return w.IsChild() && !w.destroyed.load() && (style & WS_TABSTOP) && (style & WS_VISIBLE) &&
           w.enabled.load();
}

bool IsButtonClass(const Window& w) { return wcscasecmp(w.className.c_str(), L"button") == 0; }

bool IsPushButton(const Window& w) {
    // The button type is a number within the style, not a set of flags, so it is masked out and
    // compared whole. Check boxes share the class and are excluded this way.
    const DWORD type = w.style.load() & BS_TYPEMASK;
    return IsButtonClass(w) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// The push button that Enter presses: the focused one, else the dialog's default one.
HWND EnterButton(HWND dialog, HWND focus) {
    // A focused check box or disabled button doesn't count, and the search goes on to the default
    // button. That one is returned even when disabled, so that HandleKey can tell it from having
    // none.
    auto focused = Find(focus);
    if (focused && focus != dialog && IsPushButton(*focused) && IsTabStop(*focused)) return focus;
    for (auto& w : All()) {
        if (w->parent == dialog && IsButtonClass(*w) &&
            (w->style.load() & BS_TYPEMASK) == BS_DEFPUSHBUTTON && (w->style.load() & WS_VISIBLE))
            return w->handle;
    }
    return nullptr;
}

void ShowFocusCues(Window& top) {
    if (top.hideFocus.load())
        Dispatch(top.handle, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void Command(HWND dialog, int id, HWND control) {
    Dispatch(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

}  // namespace

HWND MoveFocus(HWND hwnd, bool grab) {
    auto w = Find(hwnd);
    auto root = Find(RootOf(hwnd));
    if (!w || !root) return nullptr;
    // The new focus is recorded before any message goes out, so handlers that ask already see it.
    HWND previous = root->focus.exchange(hwnd);
    lastFocus.store(hwnd);
    if (previous != hwnd) {
        // The earlier control may have been destroyed since it got the focus.
        if (previous && Find(previous))
            Dispatch(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        Dispatch(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    if (grab) {
        // A control without a native widget keeps the keys at its window's drawing area.
        GtkWidget* target = w->IsChild() && w->widget ? w->widget : root->area;
        if (target) gtk_widget_grab_focus(target);
    }
    return previous;
}

void NoteMouseInput() { keyboardLast.store(false); }

void InitDialogFocus(HWND dialog, bool placeFocus) {
    auto w = Find(dialog);
    if (!w) return;
    // The focus is placed before the cues show: placing it is not the user's keyboard.
    if (placeFocus) {
        // With no starting control, the search gives the first tab stop.
        if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) MoveFocus(first, true);
    }
    if (keyboardLast.load()) {
        ShowFocusCues(*w);
    } else {
        w->hideFocus.store(true);
    }
}

// True means the key is used up; false leaves it to the caller.
bool HandleKey(HWND hwnd, UINT virtualKey, bool shift, bool alt, bool down) {
    auto w = Find(hwnd);
    if (!w) return false;
    keyboardLast.store(true);
    if (alt) {
        if (virtualKey != VK_F4 || !down) return false;
        // Repeat count 1, with bit 29 saying that Alt is held.
        Dispatch(hwnd, WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
        return true;
    }
    if (!w->isDialog) {
        if (virtualKey != VK_ESCAPE && virtualKey != VK_RETURN) return false;
        // The release value sets bits 30 and 31: the key was down and is now going up.
        Dispatch(hwnd, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, down ? 1 : 0xC0000001);
        return true;
    }
    HWND focus = w->focus.load();
    auto focused = Find(focus);
    // Space must reach the edit field as typed text, and typing it doesn't bring up the cues.
    if (focused && focused->kind == WidgetKind::Edit && virtualKey == VK_SPACE) return false;
    if (down) ShowFocusCues(*w);
    switch (virtualKey) {
        case VK_TAB:
            if (down) {
                HWND next = GetNextDlgTabItem(hwnd, focus == hwnd ? nullptr : focus, shift);
                if (next) MoveFocus(next, true);
            }
            return true;
        case VK_SPACE:
            if (focused && focus != hwnd)
                Dispatch(focus, down ? WM_KEYDOWN : WM_KEYUP, VK_SPACE, down ? 1 : 0xC0000001);
            return true;
        case VK_RETURN:
            // Enter, like Escape and Tab, acts on the press; the release is taken too but does
            // nothing.
            if (down) {
                HWND button = EnterButton(hwnd, focus);
                auto pressed = Find(button);
                // No button at all means IDOK without a control, whereas a disabled default button
                // makes Enter do nothing.
                if (!pressed) {
                    Command(hwnd, IDOK, nullptr);
                } else if (pressed->enabled.load()) {
                    Command(hwnd, pressed->id, button);
                }
            }
            return true;
        case VK_ESCAPE:
            if (down) Command(hwnd, IDCANCEL, nullptr);
            return true;
    }
    return false;
}

bool HandleDialogKey(HWND hwnd, UINT virtualKey) {
    bool taken = HandleKey(hwnd, virtualKey, false, false, true);
    // The press may have closed the window, so the release is sent only if it still exists. The
    // result is that of the press.
    if (Find(hwnd)) HandleKey(hwnd, virtualKey, false, false, false);
    return taken;
}

LRESULT CALLBACK ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case BM_GETCHECK:
            return w->checkState.load();
        case BM_SETCHECK:
            w->checkState.store(static_cast<int>(wParam));
            return 0;
        case BM_CLICK:
        case WM_KEYUP:
            // A button fires when Space is released; other keys go to the default procedure.
            if (message == WM_KEYUP && wParam != VK_SPACE) break;
            if (w->enabled.load() && w->parent) Command(w->parent, w->id, hwnd);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace window
}  // namespace platform

using namespace platform::window;

HWND SetFocus(HWND hwnd) {
    if (!Find(hwnd)) return nullptr;
    HWND previous = nullptr;
    // The lambda may capture the local by reference because this call waits for it to finish.
    RunOnMainAndWait([&] { previous = MoveFocus(hwnd, true); });
    return previous;
}

HWND GetFocus() {
    HWND focus = lastFocus.load();
    // The remembered control may be gone by now.
    return IsWindow(focus) ? focus : nullptr;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    for (auto& w : All()) {
        if (w->parent == dialog && IsTabStop(*w)) stops.push_back(w->handle);
    }
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), control);
    // A null control, or one that isn't a tab stop, starts at the matching end of the list.
    if (at == stops.end()) return previous ? stops.back() : stops.front();
    size_t index = static_cast<size_t>(at - stops.begin());
    size_t count = stops.size();
    // Both directions wrap. With three stops, going back from 0 gives (0 + 2) % 3 = 2; adding
    // count - 1 keeps the unsigned index from going below zero.
    return stops[previous ? (index + count - 1) % count : (index + 1) % count];
}
