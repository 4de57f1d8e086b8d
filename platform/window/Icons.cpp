// Icons: PNG images in the resource table (type RT_GROUP_ICON), shown as window icons.
#include "platform/gdi/PngDecode.h"
#include "platform/window/WindowTypes.h"

#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

namespace {

// Decodes PNG resources into icons and puts them on GTK windows. A handle is the address of an
// Icon and is valid only while that address is in the set behind Icons(), which ApplyWindowIcon
// and DestroyIcon check under iconLock before they touch the object. LoadIconW keeps one shared
// icon per instance and name, while LoadImageW decodes a new one for each call, which its caller
// releases with DestroyIcon.
struct Icon {
    cairo_surface_t* surface;
    // Loaded by LoadIconW: one per resource for the life of the process, which its users
    // never destroy.
    bool shared = false;
};
std::mutex iconLock;
std::unordered_set<Icon*>& Icons() {
    static std::unordered_set<Icon*> icons;
    return icons;
}

HICON LoadPngIcon(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_GROUP_ICON);
    if (resource == nullptr) return nullptr;
    const void* bytes = LockResource(LoadResource(instance, resource));
    if (bytes == nullptr) return nullptr;
    cairo_surface_t* surface = platform::gdi::DecodePng(static_cast<const unsigned char*>(bytes),
                                                        SizeofResource(instance, resource));
    // Cairo reports failure through a surface's status, so a bad image is caught here and never
    // gets a handle.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* icon = new Icon{surface};
    std::lock_guard<std::mutex> guard(iconLock);
    Icons().insert(icon);
    return reinterpret_cast<HICON>(icon);
}

}  // namespace

namespace platform {
namespace window {

void ApplyWindowIcon(GtkWidget* window, HICON handle) {
    std::lock_guard<std::mutex> guard(iconLock);
    auto* icon = reinterpret_cast<Icon*>(handle);
    if (!Icons().count(icon)) return;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(icon->surface, 0, 0,
                                                    cairo_image_surface_get_width(icon->surface),
                                                    cairo_image_surface_get_height(icon->surface));
    if (pixbuf == nullptr) return;
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    // The window holds its own reference to the pixbuf, so the one from its creation is dropped.
    g_object_unref(pixbuf);
}

}  // namespace window
}  // namespace platform

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (name == nullptr) return nullptr;
    // A small integer id may come in place of a string pointer and must not be read as text; id
    // 101 gets the key "#101".
    std::wstring key = IS_INTRESOURCE(name)
                           ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name))
                           : std::wstring(name);
    static std::mutex sharedLock;
    // Never destroyed: shared icons stay valid until the process ends.
    static auto* shared = new std::map<std::pair<HINSTANCE, std::wstring>, HICON>();
    // Held across the decoding, so two threads asking for the same icon cannot both load it.
    // iconLock is taken inside this lock, never the other way round.
    std::lock_guard<std::mutex> guard(sharedLock);
    auto found = shared->find({instance, key});
    if (found != shared->end()) return found->second;
    HICON icon = LoadPngIcon(instance, name);
    // A failure is not cached; the next call tries again.
    if (icon == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> iconGuard(iconLock);
        reinterpret_cast<Icon*>(icon)->shared = true;
    }
    shared->emplace(std::make_pair(instance, key), icon);
    return icon;
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT) {
    if (type == IMAGE_ICON) return LoadPngIcon(instance, name);
    if (type == IMAGE_BITMAP) return LoadBitmapW(instance, name);
    return nullptr;
}

BOOL DestroyIcon(HICON handle) {
    std::lock_guard<std::mutex> guard(iconLock);
    auto* icon = reinterpret_cast<Icon*>(handle);
    if (!Icons().count(icon)) return FALSE;
    if (icon->shared) return TRUE;
    // The address leaves the set before the memory is freed, so a second DestroyIcon on it returns
    // FALSE.
    Icons().erase(icon);
    cairo_surface_destroy(icon->surface);
    delete icon;
    return TRUE;
}

// The pointer keeps the desktop's arrow; a cursor handle is only a token.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR) {
    static int arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}
