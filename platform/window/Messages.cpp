// Messages: sending and posting from any thread, default processing, timers,
// capture and window data.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"

#include <cwchar>

namespace platform {
namespace window {
namespace {

// Delivers messages to window procedures, supplies the default handling and runs timers. Dispatch
// calls the procedure on the current thread; SendMessageW brings that call to the main thread and
// waits, while PostMessageW queues it and returns. Dialog messages go to the dialog procedure
// first and fall back to DefDlgProcW's and then DefWindowProcW's defaults. Timers are GLib
// timeouts whose source ids are kept per window, or in one map for timers without a window. The
// captured window is a single value for the whole process.
std::atomic<HWND> capture{nullptr};

// Belongs to its GLib source, which deletes it through FreeTimer when the source goes away. It
// holds the window's handle, not the object, so a running timer does not keep a window alive.
struct TimerKey {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
};

gboolean OnTimer(gpointer data) {
    auto* key = static_cast<TimerKey*>(data);
    auto w = Find(key->hwnd);
    // The window was destroyed while its timer ran; removing the source also frees the key.
    if (key->hwnd != nullptr && !w) return G_SOURCE_REMOVE;
    if (key->proc) {
        key->proc(key->hwnd, WM_TIMER, key->id, GetTickCount());
    } else {
        Dispatch(key->hwnd, WM_TIMER, key->id, 0);
    }
    // The timer repeats until it is killed or replaced. This value does no harm when the callback
    // has just killed its own timer, because GLib does not revive a destroyed source.
    return G_SOURCE_CONTINUE;
}

void FreeTimer(gpointer data) { delete static_cast<TimerKey*>(data); }

std::mutex freeTimerLock;
// Has no lock of its own: SetTimer and KillTimer change it in tasks run on the main thread.
// freeTimerLock guards only the id counter below.
std::map<UINT_PTR, guint> threadTimers;  // timers without a window, by id
UINT_PTR nextTimerId = 0x7000;

void BeginMoveDrag(Window& w) {
    // Only a real press can start a drag: the window manager needs its time stamp.
    GdkEvent* event = gtk_get_current_event();
    // Null outside the handling of an event. Otherwise GTK returns a copy, which has to be freed
    // on the way out.
    if (event == nullptr) return;
    if (event->type == GDK_BUTTON_PRESS && event->button.button == 1 && w.widget) {
        gtk_window_begin_move_drag(GTK_WINDOW(w.widget), 1, static_cast<int>(event->button.x_root),
                                   static_cast<int>(event->button.y_root), event->button.time);
    }
    gdk_event_free(event);
}

}  // namespace

// Does not change threads itself, so callers have to be on the main thread already. The local
// pointer keeps the window object alive even if the procedure destroys the window.
LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) return 0;
    WNDPROC proc = w->proc.load();
    LRESULT result = proc ? proc(hwnd, message, wParam, lParam) : 0;
    if (message == WM_PAINT) w->paintPending.store(false);  // default processing validates
    return result;
}

LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, message, wParam, lParam);
}

}  // namespace window
}  // namespace platform

using namespace platform::window;

// From another thread this blocks until the main thread has run the handler, so the caller must
// not hold a lock that the handler needs. The wait is also what lets the task write to the local
// result.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Find(hwnd)) return 0;
    if (OnMainThread()) return Dispatch(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    RunOnMainAndWait([&] { result = Dispatch(hwnd, message, wParam, lParam); });
    return result;
}

// TRUE means queued, not handled. The arguments are copied by value, so memory that lParam points
// to must still exist when the task runs. The task looks the window up again because it may be
// gone by then.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Find(hwnd) || !GtkReady()) return FALSE;
    RunOnMain([=] {
        // A dialog that has ended reads no more messages; its queue dies with it.
        auto w = Find(hwnd);
        if (w && !(w->isDialog && w->ended.load() && w->loop))
            Dispatch(hwnd, message, wParam, lParam);
    });
    return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetDlgItem(dialog, id), message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_NCLBUTTONDOWN:
            // A window without a title bar can be dragged by passing on a press as a caption hit.
            // GTK has a current event only on the main thread.
            if (wParam == HTCAPTION && OnMainThread()) BeginMoveDrag(*w);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETTEXT: {
            std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
            {
                std::lock_guard<std::mutex> guard(w->stateLock);
                // The lock ends with this block, before the GTK setters, which may run signal
                // handlers that ask for the text again.
                w->text = text;
            }
            if (w->kind == WidgetKind::TopLevel && w->widget)
                gtk_window_set_title(GTK_WINDOW(w->widget), platform::ToUtf8(text).c_str());
            if (w->kind == WidgetKind::Button && w->widget)
                gtk_button_set_label(GTK_BUTTON(w->widget), platform::ToUtf8(text).c_str());
            if (w->kind == WidgetKind::Static && w->widget)
                gtk_label_set_text(GTK_LABEL(w->widget), platform::ToUtf8(text).c_str());
            return TRUE;
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard<std::mutex> guard(w->stateLock);
            return static_cast<LRESULT>(w->text.size());
        }
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) return 0;
            std::lock_guard<std::mutex> guard(w->stateLock);
            // wParam counts the terminator: "Hello" with wParam 4 copies "Hel" and returns 3. Zero
            // was turned away above because the subtraction would wrap to a huge length.
            size_t n = std::min<size_t>(w->text.size(), wParam - 1);
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            std::wmemcpy(out, w->text.data(), n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_SETFONT:
            w->font.store(reinterpret_cast<HFONT>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->font.load());
        case WM_SETICON:
            if (w->kind == WidgetKind::TopLevel && w->widget && lParam) {
                ApplyWindowIcon(w->widget, reinterpret_cast<HICON>(lParam));
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 (bit 29: Alt was held) asks the window to close, as its menu's Close.
            if (wParam == VK_F4 && (lParam & (1 << 29)) && !w->IsChild())
                SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of the command for itself, so they are masked off:
            // 0xF063 still matches SC_CLOSE, 0xF060.
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_CHANGEUISTATE:
            SendMessageW(hwnd, WM_UPDATEUISTATE, wParam, 0);
            return 0;
        case WM_UPDATEUISTATE:
            // The high word names the indicators and the low word the action, so UIS_SET with
            // UISF_HIDEFOCUS hides the focus mark. Other indicators are ignored.
            if (HIWORD(wParam) & UISF_HIDEFOCUS) {
                if (LOWORD(wParam) == UIS_SET) w->hideFocus.store(true);
                if (LOWORD(wParam) == UIS_CLEAR) w->hideFocus.store(false);
            }
            return 0;
        case WM_QUERYUISTATE:
            return w->hideFocus.load() ? UISF_HIDEFOCUS : 0;
    }
    return 0;
}

LRESULT DefDlgProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    if (!w) return 0;
    DLGPROC proc = w->dialogProc.load();
    // Cleared before each call, so that a handler which sets no DWLP_MSGRESULT does not return the
    // result of an earlier message.
    w->messageResult.store(0);
    INT_PTR handled = proc ? proc(hwnd, message, wParam, lParam) : 0;
    // For this message the procedure's return value is itself the answer. For others a nonzero
    // value only says "handled", and the answer is what the procedure stored in DWLP_MSGRESULT.
    if (message == WM_INITDIALOG) return handled;
    if (handled) return w->messageResult.load();
    switch (message) {
        case WM_CLOSE:
            // The dialog manager turns a close into the Cancel command.
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd != nullptr && !Find(hwnd)) return 0;
    if (!GtkReady() && !EnsureGtk()) return 0;
    if (hwnd == nullptr) {
        std::lock_guard<std::mutex> guard(freeTimerLock);
        // A timer without a window gets a fresh id, whatever the caller passed; the first is
        // 0x7001. The caller needs the returned id to kill it.
        id = ++nextTimerId;
    }
    // Shorter intervals are raised to 10 ms, so an elapse of 0 or 1 cannot flood the main loop.
    if (elapse < 10) elapse = 10;
    // Captures by value because, from another thread, it runs after SetTimer may have returned.
    // For the same reason it has to check again that the window exists.
    auto install = [=] {
        auto w = Find(hwnd);
        auto* key = new TimerKey{hwnd, id, proc};
        if (hwnd != nullptr && !w) {
            delete key;
            return;
        }
        guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, elapse, OnTimer, key, FreeTimer);
        if (w) {
            auto it = w->timers.find(id);
            // Setting an id again replaces its timer; without this the old source would keep
            // firing with no id left to stop it.
            if (it != w->timers.end()) g_source_remove(it->second);
            w->timers[id] = source;
        } else {
            threadTimers[id] = source;
        }
    };
    if (OnMainThread()) {
        install();
    } else {
        RunOnMain(install);
    }
    // Zero means failure, so a window timer with id 0 reports 1, though it is stored, and has to
    // be killed, under 0.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (hwnd != nullptr && !Find(hwnd)) return FALSE;
    auto remove = [=] {
        if (hwnd == nullptr) {
            auto it = threadTimers.find(id);
            if (it != threadTimers.end()) g_source_remove(it->second), threadTimers.erase(it);
            return;
        }
        auto w = Find(hwnd);
        if (!w) return;
        auto it = w->timers.find(id);
        if (it != w->timers.end()) g_source_remove(it->second), w->timers.erase(it);
    };
    if (OnMainThread()) {
        remove();
    } else {
        RunOnMain(remove);
    }
    return TRUE;
}

// While the left button is held, GTK already sends every pointer event to the
// window that took the press; capture records the owner for GetCapture.
HWND SetCapture(HWND hwnd) { return capture.exchange(Find(hwnd) ? hwnd : nullptr); }

BOOL ReleaseCapture() {
    capture.store(nullptr);
    return TRUE;
}

HWND GetCapture() { return capture.load(); }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT eventTrack) {
    auto w = eventTrack ? Find(eventTrack->hwndTrack) : nullptr;
    // Only leave tracking is supported. TME_LEAVE turns it on, TME_LEAVE with TME_CANCEL turns it
    // off, and a request for hover, non-client or query fails as a whole.
    if (!w || eventTrack->cbSize != sizeof(TRACKMOUSEEVENT) ||
        (eventTrack->dwFlags & (TME_HOVER | TME_NONCLIENT | TME_QUERY))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (eventTrack->dwFlags & TME_LEAVE)
        w->trackingLeave.store((eventTrack->dwFlags & TME_CANCEL) == 0);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr || !EnsureGtk()) return FALSE;
    RunOnMainAndWait([&] {
        GdkDisplay* display = gdk_display_get_default();
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        point->x = x;
        point->y = y;
    });
    return TRUE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    auto w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style.load());
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle.load());
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc.load());
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData.load();
    }
    // These indexes have a meaning only for dialogs; for other windows they read as 0, like an
    // unknown index.
    if (w->isDialog) {
        if (index == DWLP_MSGRESULT) return w->messageResult.load();
        if (index == static_cast<int>(DWLP_DLGPROC))
            return reinterpret_cast<LONG_PTR>(w->dialogProc.load());
        if (index == static_cast<int>(DWLP_USER)) return w->dialogUser.load();
    }
    return 0;
}

// Returns the previous value, so 0 can mean either an old value of 0 or an index that cannot be
// set, such as GWLP_ID. A new style is only recorded here; no widget is changed.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    auto w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style.exchange(static_cast<DWORD>(value)));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle.exchange(static_cast<DWORD>(value)));
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc.exchange(reinterpret_cast<WNDPROC>(value)));
        case GWLP_USERDATA:
            return w->userData.exchange(value);
    }
    if (w->isDialog) {
        if (index == DWLP_MSGRESULT) return w->messageResult.exchange(value);
        if (index == static_cast<int>(DWLP_DLGPROC))
            return reinterpret_cast<LONG_PTR>(
                w->dialogProc.exchange(reinterpret_cast<DLGPROC>(value)));
        if (index == static_cast<int>(DWLP_USER)) return w->dialogUser.exchange(value);
    }
    return 0;
}

// Cuts the value to a LONG, so pointers need GetWindowLongPtrW on 64-bit systems.
LONG GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE
                                                                                          : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int size) {
    if (text == nullptr || size <= 0) return 0;
    // Leaves a valid empty string even when the window does not exist and no handler writes to the
    // buffer.
    text[0] = 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthW(HWND hwnd) {
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
