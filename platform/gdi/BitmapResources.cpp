// Bitmap resources: the resource table stores them as PNG; a loaded bitmap has the
// display's 32-bit format (blue, green, red, unused).
#include "platform/gdi/PngDecode.h"
#include "platform/gdi/GdiObjects.h"

#include <cstring>

using namespace platform::gdi;

// Decodes the PNG and paints it into a new compatible bitmap, which the caller owns and frees with
// DeleteObject. Returns null when the resource is absent, too short or undecodable, or when
// CreateCompatibleBitmap refuses the size.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (resource == nullptr) return nullptr;
    HGLOBAL data = LoadResource(instance, resource);
    DWORD size = SizeofResource(instance, resource);
    const void* bytes = LockResource(data);
    // Eight bytes is the length of the PNG signature, so anything shorter cannot be one.
    if (bytes == nullptr || size < 8) return nullptr;
    cairo_surface_t* png = platform::gdi::DecodePng(static_cast<const unsigned char*>(bytes), size);
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    int width = cairo_image_surface_get_width(png);
    int height = cairo_image_surface_get_height(png);
    HBITMAP handle = CreateCompatibleBitmap(nullptr, width, height);
    if (handle != nullptr) {
        auto* bitmap = reinterpret_cast<Bitmap*>(handle);
        cairo_t* cr = cairo_create(bitmap->surface);
        cairo_set_source_surface(cr, png, 0, 0);
        // SOURCE replaces the pixels instead of blending. The target has no alpha channel, so a
        // fully transparent PNG pixel ends up black.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(bitmap->surface);
    }
    cairo_surface_destroy(png);
    return handle;
}

namespace platform {

bool SaveBitmapPng(HBITMAP handle, const char* path) {
    GdiObject* o = FromHandle(handle);
    if (o == nullptr || o->kind != ObjectKind::Bitmap || path == nullptr) return false;
    auto* bitmap = static_cast<Bitmap*>(o);
    // Pulls in what the program wrote through a bottom-up DIB's pointer; without it the file would
    // show older pixels.
    bitmap->SyncFromBits();
    return cairo_surface_write_to_png(bitmap->surface, path) == CAIRO_STATUS_SUCCESS;
}

}  // namespace platform
