// Window objects: the handle table, creation and destruction, and the GTK widgets
// that show them. GTK callbacks only translate native events into messages.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <wchar.h>
#include <unordered_map>

namespace platform {
namespace window {
namespace {

// Maps HWND values to shared Window objects, and builds, feeds and tears down the GTK widgets
// behind them. CreateWindowExW picks a procedure from the class registry, and CreateWindowObject
// then enters the object in the table and builds its widgets on the main thread. From then on GTK
// callbacks receive the handle, look it up again and pass the event to Dispatch. DestroyWindow
// goes the other way and takes the table entry out last. tableLock guards the table and nextHandle
// and is held for single lookups or changes, not while a message is sent.
std::mutex tableLock;
// Callers must hold tableLock. The static inside the function is built at first use, so it doesn't
// depend on the order in which other globals are initialised.
std::unordered_map<uintptr_t, std::shared_ptr<Window>>& Table() {
    static std::unordered_map<uintptr_t, std::shared_ptr<Window>> table;
    return table;
}
// Grows by 4 per window and isn't reused, so an old handle can't come to mean a newer window, and
// sorting by handle gives creation order.
uintptr_t nextHandle = 0x10000;

// Signals carry the handle value instead of a Window pointer: a callback that fires after the
// window has gone finds nothing in the table rather than freed memory.
HWND HandleOf(gpointer data) { return static_cast<HWND>(data); }

// GDK reports the state from just before the event, so a button being pressed or released isn't
// right in it yet; the press and release handlers correct that bit themselves.
WPARAM KeyState(guint state) {
    WPARAM keys = 0;
    if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
    if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
    if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
    if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
    return keys;
}

// Packs a position into two signed 16-bit halves. Clamping comes first because a plain cast would
// wrap: 40000 becomes 32767, not -25536. Fractions are cut towards zero, so -3.7 is sent as 0xFFFD
// and read back as -3.
LPARAM PointParam(double x, double y) {
    auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -32768.0, 32767.0)); };
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(clamp(x))),
                      static_cast<WORD>(static_cast<short>(clamp(y))));
}

// The gate for mouse, key and close events. `destroyed` is set before WM_DESTROY goes out, so a
// window gets no more input during its own teardown.
bool Accepts(HWND hwnd) {
    auto w = Find(hwnd);
    return w && !w->destroyed.load() && w->enabled.load();
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto w = Find(HandleOf(data));
    if (!w || !w->surface) return TRUE;
    // Drawing calls may change or replace the buffer from another thread, so it stays locked until
    // it has been painted.
    std::lock_guard<std::mutex> guard(w->surface->lock);
    // SOURCE replaces the pixels together with their alpha. The default operator would blend over
    // what is there, and transparent parts of a layered window would not come out transparent.
    if (w->layered) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (w->surface->surface) {
        cairo_set_source_surface(cr, w->surface->surface, 0, 0);
        cairo_paint(cr);
    }
    return TRUE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    HWND hwnd = HandleOf(data);
    // GTK reports a double click as an extra event on top of the two presses. Dropping it leaves
    // two WM_LBUTTONDOWN messages.
    if (event->type != GDK_BUTTON_PRESS || !Accepts(hwnd)) return TRUE;
    // Must come before Dispatch: the handler may open a dialog, and that dialog's focus cues
    // depend on the last input.
    NoteMouseInput();
    // Other buttons map to 0 and send no message.
    UINT message = event->button == 1 ? WM_LBUTTONDOWN : event->button == 3 ? WM_RBUTTONDOWN : 0;
    if (message == 0) return TRUE;
    // Adds the button that is going down, which event->state doesn't contain yet.
    WPARAM keys = KeyState(event->state) | (event->button == 1 ? MK_LBUTTON : MK_RBUTTON);
    Dispatch(hwnd, message, keys, PointParam(event->x, event->y));
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    HWND hwnd = HandleOf(data);
    if (!Accepts(hwnd)) return TRUE;
    UINT message = event->button == 1 ? WM_LBUTTONUP : event->button == 3 ? WM_RBUTTONUP : 0;
    if (message == 0) return TRUE;
    // Takes out the button that is going up, which event->state still contains.
    WPARAM keys =
        KeyState(event->state) & ~static_cast<WPARAM>(event->button == 1 ? MK_LBUTTON : MK_RBUTTON);
    Dispatch(hwnd, message, keys, PointParam(event->x, event->y));
    // Comes after the message so that the handler still sees its capture. The handler may have
    // released it or passed it on, hence the comparison.
    if (event->button == 1 && GetCapture() == hwnd) ReleaseCapture();
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    HWND hwnd = HandleOf(data);
    if (!Accepts(hwnd)) return TRUE;
    Dispatch(hwnd, WM_MOUSEMOVE, KeyState(event->state), PointParam(event->x, event->y));
    return TRUE;
}

// The pointer left the client area (for another window, a child such as the path
// field, or the screen): a window that asked with TrackMouseEvent hears it once.
gboolean OnLeave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    auto w = Find(HandleOf(data));
    // exchange reads and clears the request in one step, before the message goes out. A handler
    // that asks for tracking again therefore keeps its new request.
    if (!w || w->destroyed.load() || !w->trackingLeave.exchange(false)) return FALSE;
    Dispatch(w->handle, WM_MOUSELEAVE, 0, 0);
    return FALSE;
}

// Translates the keys that HandleKey deals with. 0 stands for any other key, which is left to GTK
// so that it can reach an edit as text.
UINT VirtualKey(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Escape:
            return VK_ESCAPE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return VK_RETURN;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return VK_TAB;
        case GDK_KEY_space:
        case GDK_KEY_KP_Space:
            return VK_SPACE;
        case GDK_KEY_F4:
            return VK_F4;
    }
    return 0;
}

// Connected to the GtkWindow, so it runs before GTK passes the key to the focused widget. TRUE
// stops the key here; FALSE lets the widget have it.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    HWND hwnd = HandleOf(data);
    UINT key = VirtualKey(event->keyval);
    if (key == 0 || !Accepts(hwnd)) return FALSE;
    // Shift+Tab usually arrives as ISO_Left_Tab, a key of its own, so that key counts as Shift
    // being held.
    const bool shift = (event->state & GDK_SHIFT_MASK) || event->keyval == GDK_KEY_ISO_Left_Tab;
    return HandleKey(hwnd, key, shift, (event->state & GDK_MOD1_MASK) != 0,
                     event->type == GDK_KEY_PRESS);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    if (Accepts(HandleOf(data))) Dispatch(HandleOf(data), WM_CLOSE, 0, 0);
    // TRUE stops GTK from destroying the window itself. Whether it closes is up to the procedure's
    // answer to WM_CLOSE.
    return TRUE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto w = Find(HandleOf(data));
    if (!w || w->destroyed.load()) return FALSE;
    bool moved = false;
    {
        // The lock ends with this block, before WM_MOVE is sent: a handler that asks for the
        // rectangle takes the same non-recursive mutex and would block itself.
        std::lock_guard<std::mutex> guard(w->stateLock);
        // Configure events also come for size changes; without this test they would send WM_MOVE
        // for a window that stayed in place. The size is kept: {10,10,110,60} moved to (30,40)
        // becomes {30,40,130,90}.
        if (event->x != w->rect.left || event->y != w->rect.top) {
            int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
            w->rect = RECT{event->x, event->y, event->x + width, event->y + height};
            moved = true;
        }
    }
    if (moved) Dispatch(w->handle, WM_MOVE, 0, MAKELPARAM(event->x, event->y));
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto w = Find(HandleOf(data));
    // GTK also signals focus and maximise changes here; those are ignored.
    if (!w || !(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    bool iconic = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    // Stored before the message so that a WM_SIZE handler sees the new state.
    w->iconic.store(iconic);
    RECT r = w->Rect();
    Dispatch(w->handle, WM_SIZE, iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
             iconic ? 0 : MAKELPARAM(r.right - r.left, r.bottom - r.top));
    return FALSE;
}

// Connected to "realize" because the GdkWindow that takes the input shape doesn't exist earlier.
void OnRealizeLayered(GtkWidget* widget, gpointer) {
    // A layered, click-through window lets every click reach what lies below it.
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gtk_widget_get_window(widget), empty, 0, 0);
    cairo_region_destroy(empty);
}

void OnEditChanged(GtkEditable*, gpointer data) {
    auto w = Find(HandleOf(data));
    if (!w || w->destroyed.load() || !w->parent) return;
    Dispatch(w->parent, WM_COMMAND, MAKEWPARAM(w->id, EN_CHANGE),
             reinterpret_cast<LPARAM>(w->handle));
}

// A click into an edit gives it the focus.
gboolean OnEditFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    auto w = Find(HandleOf(data));
    // `grab` is false because GTK has already put its focus here; what remains is to move the
    // window focus and send its messages.
    if (w && !w->destroyed.load()) MoveFocus(w->handle, false);
    return FALSE;
}

void OnButtonClicked(GtkButton*, gpointer data) {
    auto w = Find(HandleOf(data));
    if (!w || w->destroyed.load() || !w->parent) return;
    Dispatch(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED),
             reinterpret_cast<LPARAM>(w->handle));
}

void BuildTopLevel(Window& w) {
    RECT r = w.rect;
    // GTK doesn't accept a width or height of 0, which CW_USEDEFAULT or an empty rectangle would
    // give.
    int width = std::max<LONG>(r.right - r.left, 1), height = std::max<LONG>(r.bottom - r.top, 1);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), (w.style.load() & WS_CAPTION) == WS_CAPTION);
    gtk_window_set_title(GTK_WINDOW(window), ToUtf8(w.text).c_str());
    // Keeps GTK from painting the theme's background, which would show through the transparent
    // parts of a layered window.
    gtk_widget_set_app_paintable(window, TRUE);
    if (auto owner = Find(w.parent)) {
        // A child's handle may be given as owner, but its widget is no GtkWindow, so the cast
        // below needs this test.
        if (owner->kind == WidgetKind::TopLevel)
            gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner->widget));
    }
    if (w.layered) {
        // Per-pixel transparency needs a visual with alpha, set before the window is realized.
        // Null means that the screen has none, and the default visual stays.
        GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
        if (visual) gtk_widget_set_visual(window, visual);
        gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
        if (w.exStyle.load() & WS_EX_TRANSPARENT)
            g_signal_connect(window, "realize", G_CALLBACK(OnRealizeLayered), nullptr);
    }
    // A GtkFixed places its children at pixel positions, as Win32 does. The drawing area goes in
    // first, so controls added later lie above the painted back buffer.
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), area, 0, 0);
    // A drawing area doesn't receive these events unless its mask asks for them.
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    gpointer data = w.handle;
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), data);
    g_signal_connect(area, "button-press-event", G_CALLBACK(OnButtonPress), data);
    g_signal_connect(area, "button-release-event", G_CALLBACK(OnButtonRelease), data);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotion), data);
    g_signal_connect(area, "leave-notify-event", G_CALLBACK(OnLeave), data);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), data);
    g_signal_connect(window, "key-release-event", G_CALLBACK(OnKey), data);
    gtk_widget_set_can_focus(area, TRUE);
    g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), data);
    g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), data);
    g_signal_connect(window, "window-state-event", G_CALLBACK(OnWindowState), data);
    gtk_window_move(GTK_WINDOW(window), r.left, r.top);
    gtk_window_resize(GTK_WINDOW(window), width, height);
    // Shows the contents but not the window, which stays hidden until ShowWindow.
    gtk_widget_show_all(fixed);
    w.widget = window;
    w.fixed = fixed;
    w.area = area;
    w.kind = WidgetKind::TopLevel;
}

void BuildChild(Window& w, Window& parent) {
    std::wstring cls = w.className;
    // System class names ignore case, so "SysListView32" and "EDIT" match the lower-case names
    // below.
    std::transform(cls.begin(), cls.end(), cls.begin(), ::towlower);
    GtkWidget* widget = nullptr;
    DWORD style = w.style.load();
    // Set before the return below, so that a transparent button without a widget still reacts to
    // Space and BM_CLICK.
    if (cls == L"button") w.proc.store(ButtonWindowProc);
    // A transparent child shows what its parent draws below it: it gets no widget of
    // its own (skinned controls that are windows for the keyboard and screen readers).
    if (w.exStyle.load() & WS_EX_TRANSPARENT) return;
    if (cls == L"edit") {
        widget = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(widget), (style & WS_BORDER) != 0);
        FitEditToRect(widget, 1);
        // The text goes in before "changed" is connected; otherwise creating the edit would
        // already send EN_CHANGE to the parent.
        gtk_entry_set_text(GTK_ENTRY(widget), ToUtf8(w.text).c_str());
        g_signal_connect(widget, "changed", G_CALLBACK(OnEditChanged), w.handle);
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnEditFocusIn), w.handle);
        w.kind = WidgetKind::Edit;
        w.proc.store(EditWindowProc);
    } else if (cls == L"button" && (style & 0xF) == BS_GROUPBOX) {
        // Group boxes share the class "button", so this case must be tested before the push
        // button. A style of 0x50000007 masked with 0xF gives 7, BS_GROUPBOX.
        widget = gtk_frame_new(ToUtf8(w.text).c_str());
        w.kind = WidgetKind::GroupBox;
    } else if (cls == L"button") {
        widget = gtk_button_new_with_label(ToUtf8(w.text).c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(OnButtonClicked), w.handle);
        w.kind = WidgetKind::Button;
    } else if (cls == L"static") {
        widget = gtk_label_new(ToUtf8(w.text).c_str());
        w.kind = WidgetKind::Static;
    } else if (cls == L"syslistview32") {
        widget = BuildListView(w);
    } else if (cls == L"listbox") {
        widget = BuildListBox(w);
    }
    // A child of a registered class, or of a system class without a case above, ends here with its
    // table entry and no widget; it still receives messages.
    if (widget == nullptr || parent.fixed == nullptr) return;
    RECT r = w.rect;
    gtk_widget_set_size_request(widget, std::max<LONG>(r.right - r.left, 1),
                                std::max<LONG>(r.bottom - r.top, 1));
    gtk_fixed_put(GTK_FIXED(parent.fixed), widget, r.left, r.top);
    gtk_widget_set_sensitive(widget, !(style & WS_DISABLED));
    if (style & WS_VISIBLE) gtk_widget_show(widget);
    w.widget = widget;
}

}  // namespace

// Returns a shared pointer, so the object stays alive for the caller even if another thread
// removes it from the table meanwhile. Null for an unknown handle. The lock is already free on
// return, so callers may look up further windows.
std::shared_ptr<Window> Find(HWND hwnd) {
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(hwnd));
    return it == Table().end() ? nullptr : it->second;
}

HWND Add(std::shared_ptr<Window> window) {
    std::lock_guard<std::mutex> guard(tableLock);
    nextHandle += 4;
    // The handle is written before the object enters the table, so no lookup can see a window
    // without one. The first window gets 0x10004, the next 0x10008.
    window->handle = reinterpret_cast<HWND>(nextHandle);
    Table()[nextHandle] = std::move(window);
    return reinterpret_cast<HWND>(nextHandle);
}

void Remove(HWND hwnd) {
    std::lock_guard<std::mutex> guard(tableLock);
    Table().erase(reinterpret_cast<uintptr_t>(hwnd));
}

// Returns a copy, so callers can destroy windows while they loop over it. An entry may therefore
// already be destroyed when its turn comes.
std::vector<std::shared_ptr<Window>> All() {
    std::lock_guard<std::mutex> guard(tableLock);
    std::vector<std::shared_ptr<Window>> all;
    for (auto& item : Table()) all.push_back(item.second);
    // The hash table has no useful order; rising handles restore the order of creation.
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a->handle < b->handle; });
    return all;
}

void ResizeSurface(Window& w, int width, int height) {
    if (!w.surface) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::lock_guard<std::mutex> guard(w.surface->lock);
    cairo_surface_t* old = w.surface->surface;
    // With an unchanged size the buffer and its drawing stay as they are.
    if (old && cairo_image_surface_get_width(old) == width &&
        cairo_image_surface_get_height(old) == height)
        return;
    cairo_surface_t* fresh = cairo_image_surface_create(
        w.layered ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(fresh);
    // An opaque window starts white. A layered one keeps cairo's cleared, fully transparent
    // pixels.
    if (!w.layered) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    if (old) {
        cairo_set_source_surface(cr, old, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // Limits the copy to the old size. Growing from 100x50 to 200x50 keeps the left 100
        // columns and leaves the rest white; an unlimited SOURCE paint would clear that rest.
        cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(old),
                        cairo_image_surface_get_height(old));
        cairo_fill(cr);
        cairo_surface_destroy(old);
    }
    cairo_destroy(cr);
    w.surface->surface = fresh;
}

// The work runs on the main thread while the caller waits, which keeps the references captured by
// the lambda valid. Null without a display, or for a child whose parent isn't found.
HWND CreateWindowObject(const CreateParams& p) {
    if (!EnsureGtk()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HWND result = nullptr;
    RunOnMainAndWait([&] {
        auto w = std::make_shared<Window>();
        w->className = p.className;
        w->text = p.text;
        // The window isn't on the screen yet, so its style must not claim so. Children get the bit
        // back below.
        w->style.store(p.style & ~static_cast<DWORD>(WS_VISIBLE));
        w->exStyle.store(p.exStyle);
        w->rect = p.rect;
        w->parent = p.parent;
        w->id = p.id;
        w->instance = p.instance;
        w->proc.store(p.proc);
        w->isDialog = p.isDialog;
        w->dialogProc.store(p.dialogProc);
        w->enabled.store(!(p.style & WS_DISABLED));
        w->layered = (p.exStyle & WS_EX_LAYERED) != 0;
        // Comes before the widgets are built, because their signals are connected with the handle.
        HWND hwnd = Add(w);
        std::shared_ptr<Window> parent = Find(p.parent);
        if (w->IsChild()) {
            if (!parent) {
                Remove(hwnd);
                SetLastError(ERROR_INVALID_HANDLE);
                return;
            }
            if (p.style & WS_VISIBLE) w->style.fetch_or(WS_VISIBLE);
            BuildChild(*w, *parent);
        } else {
            w->surface = std::make_shared<gdi::WindowSurface>();
            // The window owns the surface and the surface owns this callback. A shared pointer in
            // it would close a cycle, and neither would be freed.
            std::weak_ptr<Window> weak = w;
            w->surface->changed = [weak] {
                auto self = weak.lock();
                // While a redraw is waiting, further changes add none: fifty drawing calls in a
                // row cost one redraw.
                if (!self || self->redrawQueued.exchange(true)) return;
                RunOnMain([weak] {
                    auto again = weak.lock();
                    if (!again) return;
                    // Cleared before the redraw is queued, so a change made from here on queues a
                    // new one and isn't lost.
                    again->redrawQueued.store(false);
                    if (again->area && !again->destroyed.load()) gtk_widget_queue_draw(again->area);
                });
            };
            // The buffer comes first, so that the window has something to show from its first draw
            // signal on.
            ResizeSurface(*w, p.rect.right - p.rect.left, p.rect.bottom - p.rect.top);
            BuildTopLevel(*w);
        }
        result = hwnd;
    });
    return result;
}

// Asks GDK on each call, since a compositor can start or stop while the program runs. Without a
// display the answer is false.
bool ScreenIsComposited() {
    if (!EnsureGtk()) return false;
    bool composited = false;
    RunOnMainAndWait([&] { composited = gdk_screen_is_composited(gdk_screen_get_default()); });
    return composited;
}

}  // namespace window
}  // namespace platform

using namespace platform::window;

namespace {

struct WindowClass {
    WNDPROC proc;
    UINT style;
    HBRUSH background;
};
std::mutex classLock;
// Callers hold classLock. Names in this map are matched with their case, unlike the system class
// names in CreateWindowExW.
std::map<std::wstring, WindowClass>& Classes() {
    static std::map<std::wstring, WindowClass> classes;
    return classes;
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* c) {
    if (c == nullptr || c->lpszClassName == nullptr || c->lpfnWndProc == nullptr) return 0;
    std::lock_guard<std::mutex> guard(classLock);
    if (Classes().count(c->lpszClassName)) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    Classes()[c->lpszClassName] = WindowClass{c->lpfnWndProc, c->style, c->hbrBackground};
    // The count is taken after the insertion, so the first class gets 0xC001. The result is
    // nonzero, which callers take as success.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE) {
    std::lock_guard<std::mutex> guard(classLock);
    return name && Classes().erase(name) ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Small integers passed as a name are atoms, not strings; reading one as text would follow an
    // invalid pointer.
    if (className == nullptr || IS_INTRESOURCE(className)) return nullptr;
    CreateParams p;
    p.className = className;
    p.text = windowName ? windowName : L"";
    p.style = style;
    p.exStyle = exStyle;
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) width = 0;
    if (height == CW_USEDEFAULT) height = 0;
    p.rect = RECT{x, y, x + width, y + height};
    p.parent = parent;
    // For a child, the menu argument isn't a handle but the control id that WM_COMMAND reports
    // later.
    p.id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<uintptr_t>(menu)) : 0;
    p.instance = instance;
    {
        // Released before the window is created, because a WM_CREATE handler may itself register
        // classes or create windows and would wait for this lock forever.
        std::lock_guard<std::mutex> guard(classLock);
        auto it = Classes().find(className);
        if (it != Classes().end()) p.proc = it->second.proc;
    }
    if (p.proc == nullptr) {
        // The system's own classes; any other must be registered first.
        static const wchar_t* const kSystemClasses[] = {L"edit",
                                                        L"button",
                                                        L"static",
                                                        L"listbox",
                                                        L"combobox",
                                                        L"SysListView32",
                                                        L"msctls_progress32",
                                                        L"#32770",
                                                        L"#browser"};
        bool known = false;
        for (const wchar_t* name : kSystemClasses)
            known = known || wcscasecmp(name, className) == 0;
        if (!known) {
            SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
            return nullptr;
        }
        // A starting value: BuildChild puts the control's own procedure in its place for buttons
        // and edits.
        p.proc = DefWindowProcW;
    }
    HWND hwnd = CreateWindowObject(p);
    if (hwnd == nullptr) return nullptr;
    // Sent when the handle and widgets exist, so the handler can already create children in the
    // window.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Shown last, so a window that refuses WM_CREATE doesn't appear. Children were made visible
    // when they were built.
    if ((style & WS_VISIBLE) && !(style & WS_CHILD)) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || w->destroyed.load()) return FALSE;
    RunOnMainAndWait([&] {
        // Two threads can both pass the test above. Their tasks run one after the other on the
        // main thread, and the exchange lets the first do the work.
        if (w->destroyed.exchange(true)) return;
        // Owned and child windows go first, as on Windows.
        for (auto& other : All()) {
            // `parent` is the parent of a child and the owner of a popup, so one test finds both.
            // Each call repeats this for its own descendants, so the deepest windows go first.
            if (other->parent == hwnd) DestroyWindow(other->handle);
        }
        Dispatch(hwnd, WM_DESTROY, 0, 0);
        // Timers go before the widgets and the table entry, so none can fire for a window that is
        // half gone.
        for (auto& timer : w->timers) g_source_remove(timer.second);
        w->timers.clear();
        if (GetCapture() == hwnd) ReleaseCapture();
        w->ended.store(true);
        // Ends the nested main loop of a modal dialog, which would otherwise keep running without
        // its window.
        if (w->loop) g_main_loop_quit(w->loop);
        if (w->widget) {
            gtk_widget_destroy(w->widget);
            // Sends the request to the display at once; the program may not return to its main
            // loop, and the window would then stay on the screen.
            if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
        }
        // Destroying the GtkWindow also destroyed what it contained. Clearing all three keeps the
        // WM_NCDESTROY handler from reaching dead widgets.
        w->widget = w->fixed = w->area = nullptr;
        Dispatch(hwnd, WM_NCDESTROY, 0, 0);
        if (w->dialogFont) DeleteObject(w->dialogFont);
        // Comes last because Dispatch needs the table entry to deliver WM_NCDESTROY. `w` keeps the
        // object alive until this function ends.
        Remove(hwnd);
    });
    return TRUE;
}
