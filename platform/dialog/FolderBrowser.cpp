// The shell folder browser on a GTK folder chooser. An item list here holds the
// chosen path in UTF-8.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

using namespace platform::window;

namespace {

// The browser being shown on this thread and what its callback preselected.
struct Browser {
    std::string selection;
    GtkWidget* chooser = nullptr;
};
thread_local Browser* current = nullptr;

LRESULT CALLBACK BrowserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BFFM_SETSELECTIONW && current && wParam && lParam) {
        current->selection = platform::ToUtf8(reinterpret_cast<LPCWSTR>(lParam));
        if (current->chooser)
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(current->chooser),
                                                current->selection.c_str());
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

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

PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info) {
    if (info == nullptr) return nullptr;
    const char* scripted = std::getenv("WIN32_STANDIN_BROWSE_FOLDER");
    if (scripted == nullptr && !EnsureGtk()) return nullptr;
    std::string chosen;
    bool ok = false;
    auto run = [&] {
        Browser browser;
        Browser* outer = current;
        current = &browser;
        HWND pseudo = nullptr;
        // The callback talks to the browser through a hidden window of its own.
        if (GtkReady()) {
            pseudo = CreateWindowExW(0, L"#browser", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     nullptr, nullptr);
        }
        if (pseudo)
            SetWindowLongPtrW(pseudo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BrowserProc));
        if (scripted != nullptr) {
            if (info->lpfn) info->lpfn(pseudo, BFFM_INITIALIZED, 0, info->lParam);
            chosen = std::strcmp(scripted, "*") == 0 ? browser.selection : scripted;
            ok = !chosen.empty();
        } else {
            std::string title = platform::ToUtf8(info->lpszTitle ? info->lpszTitle : L"");
            GtkWindow* parent = nullptr;
            if (auto w = Find(info->hwndOwner)) {
                if (w->kind == WidgetKind::TopLevel) parent = GTK_WINDOW(w->widget);
            }
            browser.chooser = gtk_file_chooser_dialog_new(
                title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
            if (info->lpfn) info->lpfn(pseudo, BFFM_INITIALIZED, 0, info->lParam);
            if (gtk_dialog_run(GTK_DIALOG(browser.chooser)) == GTK_RESPONSE_ACCEPT) {
                char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(browser.chooser));
                if (name) chosen = name, ok = true;
                g_free(name);
            }
            gtk_widget_destroy(browser.chooser);
        }
        if (pseudo) DestroyWindow(pseudo);
        current = outer;
    };
    if (GtkReady()) {
        RunOnMainAndWait(run);
    } else {
        run();
    }
    return ok ? MakeIdList(chosen) : nullptr;
}

BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE idList, LPWSTR path) {
    if (idList == nullptr || path == nullptr) return FALSE;
    const char* utf8 = reinterpret_cast<const char*>(idList) + sizeof(USHORT);
    std::wstring wide = platform::FromUtf8(utf8);
    if (wide.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::wcscpy(path, wide.c_str());
    return TRUE;
}

void CoTaskMemFree(LPVOID memory) { std::free(memory); }

void ILFree(LPITEMIDLIST idList) { std::free(idList); }
