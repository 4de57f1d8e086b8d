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
    std::atomic<bool> trackingLeave{false};  // TrackMouseEvent(TME_LEAVE) until the leave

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

// Dialog keys: Enter and Escape become IDOK and IDCANCEL on the dialog.
bool HandleDialogKey(HWND hwnd, UINT virtualKey);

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
