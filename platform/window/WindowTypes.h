// The window objects behind HWND values and the main-thread machinery. Private to
// the stand-in.
#pragma once

#include "platform/gdi/GdiObjects.h"
#include "platform/win32.h"

#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The GUI entry points that code looks up by name (Layered.cpp).
extern "C" FARPROC platform_gui_export(const char* module, const char* name);

namespace platform {
namespace window {

enum class WidgetKind { None, TopLevel, Edit, Button, GroupBox, Static };

struct Window {
    HWND handle = nullptr;
    std::wstring className;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;  // the owner of a popup, the parent of a child
    int id = 0;

    // Written on the main thread; read from any thread.
    std::atomic<WNDPROC> proc{nullptr};
    std::atomic<DLGPROC> dialogProc{nullptr};
    std::atomic<DWORD> style{0};
    std::atomic<DWORD> exStyle{0};
    std::atomic<LONG_PTR> userData{0};
    std::atomic<LONG_PTR> messageResult{0};
    std::atomic<LONG_PTR> dialogUser{0};
    std::atomic<bool> enabled{true};
    std::atomic<bool> iconic{false};
    std::atomic<bool> destroyed{false};
    std::atomic<HFONT> font{nullptr};
    std::atomic<bool> trackingLeave{false};      // TrackMouseEvent(TME_LEAVE) until the leave
    std::atomic<HWND> focus{nullptr};            // a top-level window's focused window
    std::atomic<bool> hideFocus{true};           // UISF_HIDEFOCUS of the window's UI state
    std::atomic<int> checkState{BST_UNCHECKED};  // a button's BM_GETCHECK

    // Geometry and text: screen coordinates for top-level windows, parent client
    // coordinates for children.
    mutable std::mutex stateLock;
    RECT rect{};
    std::wstring text;
    RECT formatRect{};

    // Dialogs
    bool isDialog = false;
    std::atomic<bool> ended{false};
    std::atomic<INT_PTR> result{0};
    GMainLoop* loop = nullptr;   // main thread only
    HFONT dialogFont = nullptr;  // made from the template; deleted with the dialog

    // GTK widgets: main thread only.
    WidgetKind kind = WidgetKind::None;
    GtkWidget* widget = nullptr;  // GtkWindow, GtkEntry, GtkButton ...
    GtkWidget* fixed = nullptr;   // children container of a top-level window
    GtkWidget* area = nullptr;    // drawing area showing the back buffer
    bool layered = false;
    std::map<UINT_PTR, guint> timers;

    std::shared_ptr<gdi::WindowSurface> surface;  // top-level windows only
    std::atomic<bool> redrawQueued{false};
    std::atomic<bool> paintQueued{false};
    std::atomic<bool> paintPending{false};

    RECT Rect() const {
        std::lock_guard<std::mutex> guard(stateLock);
        return rect;
    }
    bool IsChild() const { return (style.load() & WS_CHILD) != 0; }
};

// Window table
std::shared_ptr<Window> Find(HWND hwnd);
HWND Add(std::shared_ptr<Window> window);
void Remove(HWND hwnd);
std::vector<std::shared_ptr<Window>> All();

// The main thread: the first thread that needs GTK. Without a display, windows
// cannot be created; memory DCs still work.
bool EnsureGtk();
bool GtkReady();
bool OnMainThread();
void RunOnMain(std::function<void()> task, int priority = G_PRIORITY_DEFAULT);
void RunOnMainAndWait(const std::function<void()>& task);

// Calls the window's procedure on the main thread.
LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Creation shared by CreateWindowExW and the dialog manager.
struct CreateParams {
    std::wstring className;
    std::wstring text;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr;
    bool isDialog = false;
    DLGPROC dialogProc = nullptr;
};
HWND CreateWindowObject(const CreateParams& params);
void ResizeSurface(Window& window, int width, int height);
void QueuePaint(const std::shared_ptr<Window>& window);
void ApplyEditFont(Window& window);
// Sizes an edit's GtkEntry to its window rectangle, the text `textInset` pixels in.
void FitEditToRect(GtkWidget* entry, int textInset);
bool ScreenIsComposited();
void ApplyWindowIcon(GtkWidget* window, HICON icon);

// The keyboard of a top-level window (DialogKeys.cpp): Tab and Shift+Tab move the focus,
// Space goes to the focused control, Enter presses the focused or default push button
// (else IDOK), Escape is IDCANCEL, Alt+F4 the system's close. A dialog's first key shows
// its focus cues. `down` is false for a key's release. True when the key was taken.
bool HandleKey(HWND hwnd, UINT virtualKey, bool shift, bool alt, bool down);
// A key pressed and released, as PressKey delivers it.
bool HandleDialogKey(HWND hwnd, UINT virtualKey);
// The focus moves to `hwnd` (WM_KILLFOCUS, WM_SETFOCUS); with `grab`, the native focus
// follows, so typing reaches an edit only while it has the focus. Main thread.
HWND MoveFocus(HWND hwnd, bool grab);
// A dialog after WM_INITDIALOG: its focus cues as the last input leaves them (shown
// after a key, hidden after a click), and the focus on its first tab stop when the
// dialog did not place it.
void InitDialogFocus(HWND dialog, bool placeFocus);
// The last input was a mouse button: dialogs opened now start with hidden focus cues.
void NoteMouseInput();
// The "button" class: check state, BM_CLICK and Space.
LRESULT CALLBACK ButtonWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Report-style list views and list boxes (CommonControls.cpp): the widget to place,
// with the window's procedure set to the control's.
GtkWidget* BuildListView(Window& window);
GtkWidget* BuildListBox(Window& window);
LRESULT CALLBACK ListViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace window
}  // namespace platform
