// The shell folder browser on a GTK folder chooser. An item list here holds the
// chosen path in UTF-8.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"
#include "platform/window/WindowSnapshot.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

using namespace platform::window;

namespace {

// The browser being shown on this thread and what its callback preselected.
struct Browser {
    // The UTF-8 path last set through BFFM_SETSELECTIONW; a scripted run can take it as the
    // answer.
    std::string selection;
    // Stays null in a scripted run, where no chooser is created.
    GtkWidget* chooser = nullptr;
};
// Points to a local variable of the running browser, so it must be put back before that variable
// goes out of scope.
thread_local Browser* current = nullptr;

// The browser open now and its instruction, for tests; widgets are touched on the main
// thread only.
std::mutex openLock;
// Guarded by openLock, as is the instruction. Null means that no chooser is open; a scripted run
// never sets it.
GtkWidget* openChooser = nullptr;
std::wstring openInstruction;

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A nonzero wParam says that lParam is a path string. The form with an item list, where wParam
    // is 0, is left to the default procedure.
    if (message == BFFM_SETSELECTIONW && current && wParam && lParam) {
        current->selection = platform::ToUtf8(reinterpret_cast<LPCWSTR>(lParam));
        if (current->chooser)
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(current->chooser),
                                                current->selection.c_str());
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The system's folder browser is a small dialog (about 320 by 400 dialog units); GTK
// sizes a folder chooser for a file list once it is mapped, taller than a small screen.
constexpr int kBrowserWidth = 420, kBrowserHeight = 520;

void FitSmall(GtkWidget* chooser, gpointer) {
    gtk_window_resize(GTK_WINDOW(chooser), kBrowserWidth, kBrowserHeight);
}

// Lays out one item and an end mark: a two-byte size, the path with its null, then two zero bytes.
// For "/tmp" the block is 2 + 4 + 1 + 2 = 9 bytes and the stored size is 7, which leaves out the
// end mark. The end mark is never written; calloc's zeros provide it. The caller owns the block.
PIDLIST_ABSOLUTE MakeIdList(const std::string& path) {
    size_t size = sizeof(USHORT) + path.size() + 1 + sizeof(USHORT);
    auto* bytes = static_cast<unsigned char*>(std::calloc(1, size));
    if (bytes == nullptr) return nullptr;
    USHORT cb = static_cast<USHORT>(sizeof(USHORT) + path.size() + 1);
    std::memcpy(bytes, &cb, sizeof(cb));
    std::memcpy(bytes + sizeof(USHORT), path.c_str(), path.size() + 1);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

}  // namespace

namespace platform {

// Tells whether a chooser is open and fills view if one is given. The first check avoids a trip to
// the main thread when none is open. Its lock has to be released before that trip, because the
// lambda takes the same mutex.
bool OpenFolderBrowser(FolderBrowserView* view) {
    {
        std::lock_guard<std::mutex> guard(openLock);
        if (openChooser == nullptr) return false;
    }
    bool open = false;
    RunOnMainAndWait([&] {
        std::lock_guard<std::mutex> guard(openLock);
        // The chooser may have closed between the first check and this one.
        if (openChooser == nullptr) return;
        open = true;
        if (view == nullptr) return;
        GtkWindow* window = GTK_WINDOW(openChooser);
        const char* title = gtk_window_get_title(window);
        view->title = platform::FromUtf8(title ? title : "");
        view->instruction = openInstruction;
        // The returned string belongs to the caller and may be null, which g_free accepts.
        gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(openChooser));
        view->folder = platform::FromUtf8(folder ? folder : "");
        g_free(folder);
        gtk_window_get_size(window, &view->width, &view->height);
    });
    return open;
}

bool SaveFolderBrowserPicture(const std::string& png) {
    bool saved = false;
    RunOnMainAndWait([&] {
        std::lock_guard<std::mutex> guard(openLock);
        if (openChooser == nullptr) return;
        GdkWindow* window = gtk_widget_get_window(openChooser);
        // A widget has no GdkWindow until it is realized, so there is nothing to capture yet.
        if (window == nullptr) return;
        GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                        gdk_window_get_height(window));
        if (picture == nullptr) return;
        saved = gdk_pixbuf_save(picture, png.c_str(), "png", nullptr, nullptr) != FALSE;
        g_object_unref(picture);
    });
    return saved;
}

// Presses OK or Cancel for a test. The response makes gtk_dialog_run in SHBrowseForFolderW return,
// and that code then reads the folder and closes the chooser. True means the response was sent,
// not that the browser is already gone.
bool AnswerFolderBrowser(bool ok) {
    bool open = false;
    RunOnMainAndWait([&] {
        std::lock_guard<std::mutex> guard(openLock);
        if (openChooser == nullptr) return;
        open = true;
        gtk_dialog_response(GTK_DIALOG(openChooser),
                            ok ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    });
    return open;
}

}  // namespace platform

// Returns an item list that the caller must free, or null on cancel or failure. If the environment
// variable is set, it supplies the answer and no chooser appears, so GTK is not required.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
    if (info == nullptr) return nullptr;
    const char* scripted = std::getenv("WIN32_STANDIN_BROWSE_FOLDER");
    if (scripted == nullptr && !EnsureGtk()) return nullptr;
    std::string chosen;
    bool ok = false;
    // The lambda leaves its outcome in chosen and ok. Capturing by reference works because this
    // function waits for it to finish.
    auto run = [&] {
        Browser browser;
        // The outer browser is remembered so that one opened from within another's callback can
        // restore it.
        Browser* outer = current;
        current = &browser;
        HWND pseudo = nullptr;
        // The callback talks to the browser through a hidden window of its own.
        if (GtkReady()) {
            pseudo = CreateWindowExW(0, L"#browser", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
        }
        // Replacing the window procedure is what brings the callback's BFFM messages to
        // BrowserProc. Without GTK there is no such window, and the callback gets a null handle.
        if (pseudo)
            SetWindowLongPtrW(pseudo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserProc));
        if (scripted != nullptr) {
            if (info->lpfn) info->lpfn(pseudo, BFFM_INITIALIZED, 0, info->lParam);
            // "*" answers with whatever the callback has just preselected, so the callback must
            // run first. Other values are taken as the path itself, and an empty outcome counts as
            // cancel.
            chosen = std::strcmp(scripted, "*") == 0 ? browser.selection : scripted;
            ok = !chosen.empty();
        } else {
            std::string title = platform::ToUtf8(info->lpszTitle ? info->lpszTitle : L"");
            GtkWindow* parent = nullptr;
            if (auto w = Find(info->hwndOwner)) {
                // Only a top-level window's widget can serve as a GtkWindow parent; for other
                // owners the chooser has none.
                if (w->kind == WidgetKind::TopLevel) parent = GTK_WINDOW(w->widget);
            }
            browser.chooser = gtk_file_chooser_dialog_new(
                "Browse For Folder", parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
            gtk_window_set_default_size(GTK_WINDOW(browser.chooser), kBrowserWidth, kBrowserHeight);
            // Connecting after the default handler lets the resize come once GTK has done its own
            // mapping work.
            g_signal_connect_after(browser.chooser, "map", G_CALLBACK(FitSmall), nullptr);
            GtkWidget* instruction = gtk_label_new(title.c_str());
            gtk_label_set_line_wrap(GTK_LABEL(instruction), TRUE);
            gtk_label_set_xalign(GTK_LABEL(instruction), 0.0f);
            gtk_widget_set_margin_start(instruction, 8);
            gtk_widget_set_margin_end(instruction, 8);
            gtk_widget_set_margin_top(instruction, 8);
            GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(browser.chooser));
            gtk_box_pack_start(GTK_BOX(content), instruction, FALSE, FALSE, 0);
            // Position 0 puts the instruction above the folder list.
            gtk_box_reorder_child(GTK_BOX(content), instruction, 0);
            gtk_widget_show(instruction);
            // The chooser must exist by now, so that a preselection in the callback moves it to
            // that folder. It is published as open only afterwards, so a test sees the folder
            // already set.
            if (info->lpfn) info->lpfn(pseudo, BFFM_INITIALIZED, 0, info->lParam);
            {
                std::lock_guard<std::mutex> guard(openLock);
                openChooser = browser.chooser;
                openInstruction = platform::FromUtf8(gtk_label_get_text(GTK_LABEL(instruction)));
            }
            // openLock is not held while the dialog runs; otherwise the test functions could not
            // get in to inspect or answer it.
            if (gtk_dialog_run(GTK_DIALOG(browser.chooser)) == GTK_RESPONSE_ACCEPT) {
                char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(browser.chooser));
                // An accepted dialog without a local file name leaves ok false and counts as
                // cancel.
                if (name) chosen = name, ok = true;
                g_free(name);
            }
            {
                // The pointer is cleared before the widget is destroyed, so the test functions
                // cannot reach a dead chooser.
                std::lock_guard<std::mutex> guard(openLock);
                openChooser = nullptr;
            }
            gtk_widget_destroy(browser.chooser);
        }
        if (pseudo) DestroyWindow(pseudo);
        current = outer;
    };
    // Modal to its owner, as on Windows: the owner takes no input until the choice is made.
    const bool ownerWasEnabled =
        scripted == nullptr && info->hwndOwner && IsWindowEnabled(info->hwndOwner);
    if (ownerWasEnabled) EnableWindow(info->hwndOwner, FALSE);
    // Without GTK only a scripted run gets this far, and it needs no main thread.
    if (GtkReady()) {
        RunOnMainAndWait(run);
    } else {
        run();
    }
    // An owner that was already disabled is left so.
    if (ownerWasEnabled) EnableWindow(info->hwndOwner, TRUE);
    return ok ? MakeIdList(chosen) : nullptr;
}

// Skips the two-byte size and reads the path up to its null, so it fits only lists laid out by
// MakeIdList. The buffer must hold MAX_PATH characters.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE idList, LPWSTR path) {
    if (idList == nullptr || path == nullptr) return FALSE;
    const char* utf8 = reinterpret_cast<const char*>(idList) + sizeof(USHORT);
    std::wstring wide = platform::FromUtf8(utf8);
    // A path of exactly MAX_PATH characters is refused too, as it leaves no room for the null.
    if (wide.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::wcscpy(path, wide.c_str());
    return TRUE;
}

// Matches the calloc in MakeIdList; a null pointer is allowed, as std::free ignores it.
void CoTaskMemFree(LPVOID memory) { std::free(memory); }

void ILFree(LPITEMIDLIST idList) { std::free(idList); }
