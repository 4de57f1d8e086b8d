// Showing, moving and sizing windows; rectangles, coordinates and screen metrics.
#include "platform/window/WindowTypes.h"

#include <algorithm>

using namespace platform::window;

namespace {

// Applies a new rectangle to the GTK widgets and the back buffer (main thread).
void ApplyRect(Window& w, const RECT& r, bool moved, bool sized) {
    // Sizes are clamped to at least 1 because gtk_window_resize rejects zero: {10,10,10,40}
    // becomes 1 by 30 here, while the stored rectangle keeps its zero width.
    int width = std::max<LONG>(r.right - r.left, 1), height = std::max<LONG>(r.bottom - r.top, 1);
    if (w.kind == WidgetKind::TopLevel && w.widget) {
        if (sized) {
            ResizeSurface(w, width, height);
            // The size request is the smallest size GTK lets the window take, so it must change
            // before gtk_window_resize; a larger old request would stop the window from shrinking.
            gtk_widget_set_size_request(w.area, width, height);
            gtk_window_resize(GTK_WINDOW(w.widget), width, height);
        }
        if (moved) gtk_window_move(GTK_WINDOW(w.widget), r.left, r.top);
    } else if (w.widget) {
        // A child is placed relative to its parent's GtkFixed. If the parent is gone or has no
        // such container, the widget stays as it is and only the stored rectangle changes.
        auto parent = Find(w.parent);
        if (parent && parent->fixed) {
            if (sized) gtk_widget_set_size_request(w.widget, width, height);
            if (moved) gtk_fixed_move(GTK_FIXED(parent->fixed), w.widget, r.left, r.top);
        }
    }
}

// Adds up the offsets of the window and its parents, up to the first window that is not a child. A
// child at (10,20) in a top-level window at (100,50) gives (110,70); an unknown handle gives
// (0,0).
POINT Origin(HWND hwnd) {
    POINT origin{0, 0};
    for (auto w = Find(hwnd); w; w = w->IsChild() ? Find(w->parent) : nullptr) {
        RECT r = w->Rect();
        origin.x += r.left;
        origin.y += r.top;
        if (!w->IsChild()) break;
    }
    return origin;
}

}  // namespace

// Stores the new rectangle, then moves the widgets, and only then sends messages, so a handler
// that asks for the window's position already gets the new one. The insert-after argument is
// ignored.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    RunOnMainAndWait([&] {
        RECT old = w->Rect();
        RECT r = old;
        // Moving shifts all four edges and so keeps the size: {10,20,110,70} moved to x 30, y 20
        // becomes {30,20,130,70}. The size comes second because it is measured from the new left
        // and top edges.
        if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - old.left, y - old.top);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        // The rectangles are compared, not the flags, so a call that changes nothing sends neither
        // WM_MOVE nor WM_SIZE.
        bool moved = r.left != old.left || r.top != old.top;
        bool sized =
            r.right - r.left != old.right - old.left || r.bottom - r.top != old.bottom - old.top;
        {
            // The lock covers only this write. DefWindowProcW takes the same lock, so holding it
            // during the dispatches below could block this thread on itself.
            std::lock_guard<std::mutex> guard(w->stateLock);
            w->rect = r;
        }
        ApplyRect(*w, r, moved, sized);
        if (moved) Dispatch(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized)
            Dispatch(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right - r.left, r.bottom - r.top));
        if (flags & SWP_SHOWWINDOW)
            ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
        if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
        if (sized && !(flags & SWP_NOREDRAW)) InvalidateRect(hwnd, nullptr, FALSE);
    });
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before the call, not whether the call worked. The style
// bit and WM_SHOWWINDOW follow real changes only, but the widget calls run regardless, so a window
// that is already visible can still be minimized or restored.
BOOL ShowWindow(HWND hwnd, int command) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    bool wasVisible = (w->style.load() & WS_VISIBLE) != 0;
    RunOnMainAndWait([&] {
        bool show = command != SW_HIDE;
        if (show != wasVisible) {
            if (show) {
                w->style.fetch_or(WS_VISIBLE);
            } else {
                w->style.fetch_and(~static_cast<DWORD>(WS_VISIBLE));
            }
            Dispatch(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        }
        if (!w->widget) return;
        if (w->kind != WidgetKind::TopLevel) {
            if (show)
                gtk_widget_show(w->widget);
            else
                gtk_widget_hide(w->widget);
            return;
        }
        GtkWindow* window = GTK_WINDOW(w->widget);
        switch (command) {
            case SW_HIDE:
                gtk_widget_hide(w->widget);
                // A caller may block this thread right after hiding (closing waits for
                // its last report): the window must leave the screen now, not at the
                // next turn of the main loop.
                gdk_display_flush(gtk_widget_get_display(w->widget));
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
            case SW_SHOWMINNOACTIVE:
                gtk_widget_show(w->widget);
                gtk_window_iconify(window);
                break;
            case SW_RESTORE:
                gtk_window_deiconify(window);
                gtk_widget_show(w->widget);
                break;
            default:
                // A layered window shows only where a compositor blends it.
                if (w->layered && !gdk_screen_is_composited(gtk_widget_get_screen(w->widget)))
                    break;
                // GTK reads this setting when the window is mapped, so it has to come before
                // gtk_widget_show.
                gtk_window_set_focus_on_map(window,
                                            command != SW_SHOWNA && command != SW_SHOWNOACTIVATE);
                gtk_widget_show(w->widget);
                if (!wasVisible) InvalidateRect(hwnd, nullptr, FALSE);
        }
    });
    return wasVisible ? TRUE : FALSE;
}

// A child's own rectangle is relative to its parent, so only the size is taken from it and the
// position comes from Origin. A 50 by 20 child with origin (110,70) yields {110,70,160,90}.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto w = Find(hwnd);
    if (!w || rect == nullptr) return FALSE;
    RECT r = w->Rect();
    POINT origin = Origin(hwnd);
    *rect = RECT{origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto w = Find(hwnd);
    if (!w || rect == nullptr) return FALSE;
    RECT r = w->Rect();
    *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    if (!Find(hwnd) || point == nullptr) return FALSE;
    POINT origin = Origin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!Find(hwnd) || point == nullptr) return FALSE;
    POINT origin = Origin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// Converts by way of the screen, which a null window stands for. With origins (100,50) and (30,20)
// each point shifts by (70,30), and that shift is returned in the low and high words.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = from ? Origin(from) : POINT{0, 0};
    POINT b = to ? Origin(to) : POINT{0, 0};
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

HWND GetParent(HWND hwnd) {
    auto w = Find(hwnd);
    return w ? w->parent : nullptr;
}

// Looks only at direct children; with duplicate ids the first in the order of All() wins.
HWND GetDlgItem(HWND dialog, int id) {
    for (auto& w : All()) {
        if (w->parent == dialog && w->IsChild() && w->id == id) return w->handle;
    }
    return nullptr;
}

int GetClassNameW(HWND hwnd, LPWSTR className, int size) {
    auto w = Find(hwnd);
    if (!w || className == nullptr || size <= 0) return 0;
    // The size counts the terminator: "Button" with size 4 is cut to "But" and 3 is returned. The
    // check above keeps the subtraction from wrapping at zero.
    const size_t n = std::min<size_t>(w->className.size(), static_cast<size_t>(size) - 1);
    w->className.copy(className, n);
    className[n] = 0;
    return static_cast<int>(n);
}

int GetDlgCtrlID(HWND hwnd) {
    auto w = Find(hwnd);
    return w ? w->id : 0;
}

BOOL IsWindow(HWND hwnd) {
    auto w = Find(hwnd);
    return w && !w->destroyed.load();
}

BOOL IsWindowVisible(HWND hwnd) {
    auto w = Find(hwnd);
    return w && (w->style.load() & WS_VISIBLE);
}

BOOL IsWindowEnabled(HWND hwnd) {
    auto w = Find(hwnd);
    return w && w->enabled.load();
}

BOOL IsIconic(HWND hwnd) {
    auto w = Find(hwnd);
    return w && w->iconic.load();
}

BOOL IsZoomed(HWND) { return FALSE; }

int GetWindowRgn(HWND, HRGN) { return ERROR; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = !w->enabled.exchange(enable != FALSE);
    if (enable) {
        w->style.fetch_and(~static_cast<DWORD>(WS_DISABLED));
    } else {
        w->style.fetch_or(WS_DISABLED);
    }
    RunOnMainAndWait([&] {
        if (w->widget && w->kind != WidgetKind::TopLevel)
            gtk_widget_set_sensitive(w->widget, enable != FALSE);
        // True only on a change: a disabled window being enabled, or an enabled one being
        // disabled. Disabling a window twice compares true with false the second time and sends
        // nothing.
        if (wasDisabled == (enable != FALSE)) Dispatch(hwnd, WM_ENABLE, enable, 0);
    });
    return wasDisabled ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    int width = 1024, height = 768;
    if (EnsureGtk()) {
        RunOnMainAndWait([&] {
            GdkDisplay* display = gdk_display_get_default();
            GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
            // A display need not name a primary monitor; the first one then serves, and without
            // any monitor the defaults above stand.
            if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
            if (monitor == nullptr) return;
            GdkRectangle area;
            gdk_monitor_get_geometry(monitor, &area);
            width = area.width;
            height = area.height;
        });
    }
    return index == SM_CXSCREEN ? width : height;
}

HWND GetDesktopWindow() { return nullptr; }

HWND GetForegroundWindow() {
    HWND found = nullptr;
    if (!GtkReady()) return nullptr;
    RunOnMainAndWait([&] {
        for (auto& w : All()) {
            if (w->kind == WidgetKind::TopLevel && w->widget &&
                gtk_window_is_active(GTK_WINDOW(w->widget)))
                found = w->handle;
        }
    });
    return found;
}

BOOL SetForegroundWindow(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || w->kind != WidgetKind::TopLevel) return FALSE;
    RunOnMainAndWait([&] {
        if (w->widget) gtk_window_present(GTK_WINDOW(w->widget));
    });
    return TRUE;
}
