// The dialog manager: dialogs from templates, modal loops and their end.
#include "platform/dialog/DialogTemplate.h"
#include "platform/window/WindowTypes.h"

using namespace platform::window;
using platform::dialog::DialogTemplate;

namespace {

// Builds the dialog in a fixed order: window, font, controls, WM_INITDIALOG, focus. The dialog
// procedure can therefore already reach the controls when it initializes. The window is not shown
// here; the callers do that.
HWND CreateFromTemplate(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!platform::dialog::LoadDialogTemplate(instance, name, t)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    CreateParams p;
    p.className = L"#32770";
    p.text = t.caption;
    p.style = t.style;
    p.exStyle = t.exStyle;
    p.rect = platform::dialog::DialogUnitsToPixels(t, t.x, t.y, t.cx, t.cy);
    p.parent = owner;
    p.instance = instance;
    // Messages go to DialogWindowProc as the window procedure; the caller's procedure is only
    // recorded beside it as dialogProc.
    p.proc = DialogWindowProc;
    p.isDialog = true;
    p.dialogProc = proc;
    HWND hwnd = CreateWindowObject(p);
    if (hwnd == nullptr) return nullptr;
    HFONT font = nullptr;
    if (t.style & DS_SETFONT) {
        LOGFONTW lf{};
        // A negative height asks for the character height without internal leading. 72 points make
        // an inch, so 9 points at 96 DPI give -12.
        lf.lfHeight = -MulDiv(t.fontSize, GetDeviceCaps(nullptr, LOGPIXELSY), 72);
        lf.lfWeight = FW_NORMAL;
        // copy adds no null; the zeroed structure supplies it, which is why one element is held
        // back.
        t.fontFace.copy(lf.lfFaceName, LF_FACESIZE - 1);
        font = CreateFontIndirectW(&lf);
        Find(hwnd)->dialogFont = font;
        Dispatch(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = nullptr;
    for (const auto& c : t.controls) {
        RECT r = platform::dialog::DialogUnitsToPixels(t, c.x, c.y, c.cx, c.cy);
        // WS_CHILD is forced on, whatever the template says. For a child window the menu argument
        // carries the control id.
        HWND child = CreateWindowExW(0, c.className.c_str(), c.text.c_str(), c.style | WS_CHILD,
                                     r.left, r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.id)),
                                     instance, nullptr);
        if (child && font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first control that could be created becomes the wParam of WM_INITDIALOG.
        if (first == nullptr) first = child;
    }
    // TRUE: the dialog manager gives the first tab stop the focus; FALSE: the dialog did.
    LRESULT placeFocus = Dispatch(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    InitDialogFocus(hwnd, placeFocus != 0);
    return hwnd;
}

}  // namespace

// Runs a modal dialog and returns the value given to EndDialog, or -1 when GTK is unavailable or
// the dialog cannot be created.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    if (!EnsureGtk()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    if (!OnMainThread()) {
        // A worker's dialog runs on the main thread; the worker waits for its end.
        INT_PTR result = -1;
        // The nested call finds itself on the main thread and takes the path below. Capturing by
        // reference works because this thread waits.
        RunOnMainAndWait([&] { result = DialogBoxParamW(instance, name, owner, proc, param); });
        return result;
    }
    HWND hwnd = CreateFromTemplate(instance, name, owner, proc, param);
    // Holding w keeps the Window object alive, so ended and result can still be read after the
    // dialog procedure has destroyed the window.
    auto w = Find(hwnd);
    if (!w) return -1;
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    // EndDialog may already have been called during WM_INITDIALOG; the dialog is then never shown
    // and no loop runs.
    if (!w->ended.load() && IsWindow(hwnd)) {
        if (ownerWasEnabled) EnableWindow(owner, FALSE);
        ShowWindow(hwnd, SW_SHOW);
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        // EndDialog stops the loop through this pointer. The condition is tested again after each
        // run, so a quit for another reason does not end the dialog.
        w->loop = loop;
        while (!w->ended.load() && IsWindow(hwnd)) g_main_loop_run(loop);
        w->loop = nullptr;
        g_main_loop_unref(loop);
    }
    INT_PTR result = w->result.load();
    // The owner is enabled before the dialog goes away, so that it can become active again. An
    // owner that was disabled beforehand stays disabled.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_HIDE);
        DestroyWindow(hwnd);
    }
    return result;
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    if (!EnsureGtk()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HWND hwnd = nullptr;
    RunOnMainAndWait([&] {
        DialogTemplate t;
        hwnd = CreateFromTemplate(instance, name, owner, proc, param);
        // The template is loaded a second time only to learn whether it asks for WS_VISIBLE, which
        // CreateFromTemplate does not report.
        if (hwnd && platform::dialog::LoadDialogTemplate(instance, name, t) &&
            (t.style & WS_VISIBLE))
            ShowWindow(hwnd, SW_SHOW);
    });
    return hwnd;
}

// Can be called from any thread. It records the outcome at once, but off the main thread the loop
// is stopped or the window hidden later, perhaps after the return.
BOOL EndDialog(HWND hwnd, INT_PTR result) {
    auto w = Find(hwnd);
    if (!w || !w->isDialog) return FALSE;
    // The result is stored before ended, since the modal loop reads it as soon as it sees ended
    // set.
    w->result.store(result);
    w->ended.store(true);
    // The weak pointer lets a queued finish do nothing if the window object is gone by then.
    std::weak_ptr<Window> weak = w;
    auto finish = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->loop) {
            g_main_loop_quit(self->loop);
        } else if (!self->destroyed.load()) {
            ShowWindow(self->handle, SW_HIDE);  // a modeless dialog only hides
        }
    };
    if (OnMainThread()) {
        finish();
    } else {
        RunOnMain(finish);
    }
    return TRUE;
}
