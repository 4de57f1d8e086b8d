// Layered windows and desktop composition: an RGBA window that the compositor
// blends; without a compositor the feature is reported as missing.
#include "platform/window/WindowTypes.h"

#include <cstring>

using namespace platform::window;

// Moves and sizes a layered window, then copies the source DC's image into its back buffer and
// reports the change through the surface's callback. Omitted position or size arguments keep the
// window's present values. SWP_NOREDRAW keeps the resize from queueing a WM_PAINT, as the pixels
// come from the caller.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* position, SIZE* size, HDC source,
                         POINT* sourcePosition, COLORREF, BLENDFUNCTION*, DWORD) {
    auto w = Find(hwnd);
    if (!w || !w->layered || !ScreenIsComposited()) return FALSE;
    RECT r = w->Rect();
    int x = position ? position->x : r.left, y = position ? position->y : r.top;
    int cx = size ? size->cx : r.right - r.left, cy = size ? size->cy : r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    auto* dc = platform::gdi::DcFromHandle(source);
    // Without a source DC the call only moves or sizes the window, which counts as success.
    if (dc == nullptr) return TRUE;
    cairo_surface_t* image = platform::gdi::AcquireSource(dc);
    if (image == nullptr) return FALSE;
    {
        std::lock_guard<std::mutex> guard(w->surface->lock);
        cairo_t* cr = cairo_create(w->surface->surface);
        // SOURCE replaces the old pixels together with their alpha; the default operator would
        // blend the new image over the previous one.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The offset is negated to bring the wanted source pixel to the window's corner: for
        // source position (10,5) the image is placed at (-10,-5).
        cairo_set_source_surface(cr, image, sourcePosition ? -sourcePosition->x : 0,
                                 sourcePosition ? -sourcePosition->y : 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(image);
    if (w->surface->changed) w->surface->changed();
    return TRUE;
}

HRESULT DwmIsCompositionEnabled(BOOL* enabled) {
    if (enabled == nullptr) return E_INVALIDARG;
    *enabled = ScreenIsComposited() ? TRUE : FALSE;
    return S_OK;
}

// The GUI entry points that code looks up by name (see platform/base/Modules.cpp).
extern "C" FARPROC platform_gui_export(const char* module, const char* name) {
    if (std::strcmp(module, "user32") == 0 && std::strcmp(name, "UpdateLayeredWindow") == 0) {
        return ScreenIsComposited()
                   ? reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&UpdateLayeredWindow))
                   : nullptr;
    }
    if (std::strcmp(module, "dwmapi") == 0 && std::strcmp(name, "DwmIsCompositionEnabled") == 0) {
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&DwmIsCompositionEnabled));
    }
    return nullptr;
}
