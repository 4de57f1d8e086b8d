// The plain message box on a GtkMessageDialog. Without a display the text goes to
// standard error and the call fails, as MessageBoxW does when it cannot show.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"
#include "platform/window/WindowSnapshot.h"

#include <cstdio>
#include <mutex>

using namespace platform::window;

namespace {

// The box open now, for tests that answer it; the widget is touched on the main thread only.
std::mutex openLock;
// Set only while a box is running, so a null here means there is nothing to answer. The two
// strings below keep the last box's words after it closes; test this pointer before reading them.
GtkWidget* openBox = nullptr;
std::wstring openCaption, openText;

}  // namespace

namespace platform {

// Copies caption and text under one lock, so both belong to the same box. Either pointer may be
// null, and when the result is false neither string is touched.
bool OpenMessageBox(std::wstring* caption, std::wstring* text) {
    std::lock_guard<std::mutex> guard(openLock);
    if (openBox == nullptr) return false;
    if (caption) *caption = openCaption;
    if (text) *text = openText;
    return true;
}

// Emits the response on the main thread, which ends gtk_dialog_run in MessageBoxW with this id.
// The result true says that a box was open at the first check.
bool AnswerMessageBox(int id) {
    {
        // This lock must end before RunOnMainAndWait: the lambda there takes the same mutex on the
        // main thread, so holding it while waiting would deadlock.
        std::lock_guard<std::mutex> guard(openLock);
        if (openBox == nullptr) return false;
    }
    RunOnMainAndWait([id] {
        GtkWidget* box = nullptr;
        {
            // The box is read again because it may have closed since the first check. The copied
            // pointer stays good after the unlock, since the box is also destroyed on the main
            // thread.
            std::lock_guard<std::mutex> guard(openLock);
            box = openBox;
        }
        if (box != nullptr) gtk_dialog_response(GTK_DIALOG(box), id);
    });
    return true;
}

}  // namespace platform

// Blocks the caller until the box is answered and returns the id of the chosen button, or 0
// without GTK. The main-thread lambda captures the locals by reference, so they must outlive its
// run.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    std::string body = platform::ToUtf8(text ? text : L"");
    std::string title = platform::ToUtf8(caption ? caption : L"Error");
    if (!EnsureGtk()) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
        return 0;
    }
    int result = 0;
    // A modal box takes its owner's input while it is open, as on Windows.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    // Only an owner that was enabled is disabled here and enabled again at the end; one that some
    // other box already disabled stays as it was.
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    RunOnMainAndWait([&] {
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        // The second hex digit picks the icon and the lowest one the buttons: MB_YESNO |
        // MB_ICONQUESTION is 0x24, so 0x20 gives the question icon here and 0x4 gives Yes and No
        // below.
        switch (type & 0xF0) {
            case MB_ICONERROR:
                kind = GTK_MESSAGE_ERROR;
                break;
            case MB_ICONQUESTION:
                kind = GTK_MESSAGE_QUESTION;
                break;
            case MB_ICONWARNING:
                kind = GTK_MESSAGE_WARNING;
                break;
            case MB_ICONINFORMATION:
                kind = GTK_MESSAGE_INFO;
                break;
        }
        GtkWindow* parent = nullptr;
        if (auto w = Find(owner)) {
            if (w->kind == WidgetKind::TopLevel) parent = GTK_WINDOW(w->widget);
        }
        // The "%s" keeps percent signs in the body from being read as a format. GTK adds no
        // buttons of its own, so those added below can use the Win32 ids as their responses.
        GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                                "%s", body.c_str());
        gtk_window_set_title(GTK_WINDOW(box), title.c_str());
        struct Button {
            const char* label;
            int id;
        };
        static const Button kOk[] = {{"OK", IDOK}};
        static const Button kOkCancel[] = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
        static const Button kAbortRetryIgnore[] = {
            {"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
        static const Button kYesNoCancel[] = {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
        static const Button kYesNo[] = {{"Yes", IDYES}, {"No", IDNO}};
        static const Button kRetryCancel[] = {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
        const Button* buttons = kOk;
        size_t count = 1;
        switch (type & 0xF) {
            case MB_OKCANCEL:
                buttons = kOkCancel, count = 2;
                break;
            case MB_ABORTRETRYIGNORE:
                buttons = kAbortRetryIgnore, count = 3;
                break;
            case MB_YESNOCANCEL:
                buttons = kYesNoCancel, count = 3;
                break;
            case MB_YESNO:
                buttons = kYesNo, count = 2;
                break;
            case MB_RETRYCANCEL:
                buttons = kRetryCancel, count = 2;
                break;
        }
        for (size_t i = 0; i < count; ++i)
            gtk_dialog_add_button(GTK_DIALOG(box), buttons[i].label, buttons[i].id);
        {
            // Published once the buttons exist and before the dialog runs. gtk_dialog_run spins a
            // nested main loop, in which the lambda of AnswerMessageBox can run, so the lock must
            // not be held across it.
            std::lock_guard<std::mutex> guard(openLock);
            openBox = box;
            openCaption = caption ? caption : L"Error";
            openText = text ? text : L"";
        }
        int response = gtk_dialog_run(GTK_DIALOG(box));
        {
            // Cleared before the widget is destroyed, so AnswerMessageBox cannot pick up a dead
            // pointer.
            std::lock_guard<std::mutex> guard(openLock);
            openBox = nullptr;
        }
        gtk_widget_destroy(box);
        // Closing the box counts as Cancel where there is one, else as the only answer.
        if (response < 0) {
            response = count == 1 ? buttons[0].id : IDCANCEL;
            if ((type & 0xF) == MB_YESNO) response = IDNO;
        }
        result = response;
    });
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    return result;
}

// Reads both strings as UTF-8 and hands them on; the wide copies live until the box has closed.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::wstring wide = platform::FromUtf8(text ? text : "");
    std::wstring title = platform::FromUtf8(caption ? caption : "Error");
    return MessageBoxW(owner, wide.c_str(), title.c_str(), type);
}
