// GDI handles: registration, device contexts, selection, deletion, stock objects.
#include "platform/gdi/GdiObjects.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace platform {
namespace gdi {
namespace {

// A static inside a function exists from its first use, so handles can be made during static
// initialization too. The mutex guards both sets below and is not recursive: do not call the
// registration or lookup functions while holding it.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}
// A handle is the address of its object. Looking it up here compares addresses without reading the
// memory, so an unknown handle is refused before it is dereferenced.
std::unordered_set<const void*>& LiveObjects() {
    static std::unordered_set<const void*> live;
    return live;
}
// Kept apart from the objects, so a device context passed to DeleteObject is not found there.
std::unordered_set<const void*>& LiveDcs() {
    static std::unordered_set<const void*> live;
    return live;
}

// The 1 by 1 placeholder for device contexts without a bitmap of their own. It is made once and
// shared, and its stock flag keeps DeleteObject from freeing it.
Bitmap* StockBitmap() {
    static Bitmap* bitmap = [] {
        auto* b = new Bitmap();
        b->stock = true;
        b->width = b->height = 1;
        b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        Register(b);
        return b;
    }();
    return bitmap;
}

// Counts the device contexts that have the object selected. This is not ownership: Drop does not
// delete at zero, it only lets DeleteObject succeed.
void Retain(GdiObject* object) {
    if (object) object->selections.fetch_add(1);
}
void Drop(GdiObject* object) {
    if (object) object->selections.fetch_sub(1);
}

}  // namespace

// dibBits is not freed, because it points into one of these two buffers.
Bitmap::~Bitmap() {
    if (surface) cairo_surface_destroy(surface);
    std::free(bottomUpBits);
}

// A bottom-up DIB gives the program a buffer of its own, and this copies it to the surface with
// the rows reversed: at height 3, surface row 0 comes from buffer row 2. Call it before reading or
// drawing; for other bitmaps it does nothing.
void Bitmap::SyncFromBits() {
    if (!bottomUpBits) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride,
                    bottomUpBits + static_cast<size_t>(height - 1 - y) * width * 4,
                    static_cast<size_t>(width) * 4);
    }
    // Cairo must be flushed before its pixels are touched directly and told afterwards that they
    // changed, or it may go on using cached content.
    cairo_surface_mark_dirty(surface);
}

// The way back, after drawing. It overwrites the whole buffer, so SyncFromBits must have run
// before the drawing, or pixels the program wrote since would be lost.
void Bitmap::SyncToBits() {
    if (!bottomUpBits) return;
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bottomUpBits + static_cast<size_t>(height - 1 - y) * width * 4,
                    data + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
    }
}

Font::~Font() {
    if (description) pango_font_description_free(description);
}

// Enters the object and returns its address as the handle. Other functions cast such handles
// straight to Bitmap or Font, which needs GdiObject to sit at the start of those types.
HGDIOBJ Register(GdiObject* object) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    LiveObjects().insert(object);
    return object;
}

HDC RegisterDc(DeviceContext* dc) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    LiveDcs().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

// Gives null for a null or unknown handle. The kind is not checked, so callers test it before they
// cast, and the lock covers the lookup only, not the later use of the object.
GdiObject* FromHandle(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(RegistryLock());
    return LiveObjects().count(handle) ? static_cast<GdiObject*>(handle) : nullptr;
}

DeviceContext* DcFromHandle(HDC hdc) {
    if (hdc == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(RegistryLock());
    return LiveDcs().count(hdc) ? reinterpret_cast<DeviceContext*>(hdc) : nullptr;
}

HDC CreateWindowDc(std::shared_ptr<WindowSurface> surface) {
    auto* dc = new DeviceContext();
    // The kind is settled before the pointer is moved away on the next line. A null surface makes
    // a screen context.
    dc->kind = surface ? DcKind::Window : DcKind::Screen;
    dc->window = std::move(surface);
    dc->bitmap = StockBitmap();
    return RegisterDc(dc);
}

// Read from the environment at each call. Text that is no number becomes 0 and so, like 47 or 481,
// falls back to 96; 144 is taken as it is.
int CurrentDpi() {
    const char* value = std::getenv("WIN32_STANDIN_DPI");
    int dpi = value ? std::atoi(value) : 96;
    return dpi >= 48 && dpi <= 480 ? dpi : 96;
}

// Red is the lowest byte of a COLORREF, so 0x0000FF becomes (1, 0, 0).
void SetSourceColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

// Chooses the surface to draw on. For a window its lock is held for the life of the Canvas, so a
// second Canvas or an AcquireSource on that window in the same thread would deadlock. Without a
// surface there is no cairo context, which is why callers test the Canvas before drawing.
Canvas::Canvas(DeviceContext* dc) : dc(dc) {
    if (dc == nullptr) return;
    if (dc->kind == DcKind::Window) {
        windowLock = std::unique_lock<std::mutex>(dc->window->lock);
        surface = dc->window->surface;
    } else if (dc->kind == DcKind::Memory && dc->bitmap) {
        dc->bitmap->SyncFromBits();
        surface = dc->bitmap->surface;
    } else {
        surface = StockBitmap()->surface;  // the screen DC measures but never shows
    }
    if (surface) cr = cairo_create(surface);
}

// The order matters: the context is finished and flushed before the pixels are copied back to the
// DIB buffer, and the window is unlocked before its callback runs, so that the callback may take
// the lock. If nothing could be drawn, no change is reported.
Canvas::~Canvas() {
    if (cr == nullptr) return;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (dc->kind == DcKind::Memory && dc->bitmap) dc->bitmap->SyncToBits();
    if (dc->kind == DcKind::Window) {
        windowLock.unlock();
        if (dc->window->changed) dc->window->changed();
    }
}

// Returns a surface that the caller must destroy. A window is copied under its lock, so the caller
// can read it while others draw. A memory context gives a new reference to the bitmap's own
// surface, so later drawing shows through it.
cairo_surface_t* AcquireSource(DeviceContext* dc) {
    if (dc->kind == DcKind::Window) {
        std::lock_guard<std::mutex> guard(dc->window->lock);
        cairo_surface_t* buffer = dc->window->surface;
        if (buffer == nullptr) return nullptr;
        int w = cairo_image_surface_get_width(buffer), h = cairo_image_surface_get_height(buffer);
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(copy);
        cairo_set_source_surface(cr, buffer, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        return copy;
    }
    Bitmap* bitmap = dc->kind == DcKind::Memory ? dc->bitmap : StockBitmap();
    if (bitmap == nullptr) return nullptr;
    bitmap->SyncFromBits();
    return cairo_surface_reference(bitmap->surface);
}

// Made once, on first use, and marked stock so that DeleteObject leaves it alone.
Font* DefaultFont() {
    static Font* font = [] {
        LOGFONTW lf{};
        lf.lfHeight = -13;
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
        auto* f = reinterpret_cast<Font*>(CreateFontIndirectW(&lf));
        f->stock = true;
        return f;
    }();
    return font;
}

Font* FontOrDefault(DeviceContext* dc) { return dc->font ? dc->font : DefaultFont(); }

}  // namespace gdi
}  // namespace platform

using namespace platform::gdi;
using platform::gdi::StockBitmap;

// Starts with the 1 by 1 stock bitmap, so drawing has little effect until a real bitmap is
// selected.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new DeviceContext();
    dc->kind = DcKind::Memory;
    dc->bitmap = StockBitmap();
    Retain(dc->bitmap);
    return RegisterDc(dc);
}

BOOL DeleteDC(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return FALSE;
    {
        // Removed from the live set before it is deleted, so later lookups of the handle fail
        // instead of reaching freed memory. The selected objects survive; only their counts go
        // down.
        std::lock_guard<std::mutex> guard(RegistryLock());
        LiveDcs().erase(dc);
    }
    Drop(dc->bitmap);
    Drop(dc->font);
    Drop(dc->brush);
    Drop(dc->pen);
    delete dc;
    return TRUE;
}

// Accepts sides from 1 to 32767. Cairo reports failure through the status of the surface, not by
// null, and deleting the bitmap also releases that failed surface.
static HBITMAP NewBitmap(int cx, int cy, cairo_format_t format) {
    if (cx <= 0 || cy <= 0 || cx > 32767 || cy > 32767) return nullptr;
    auto* bitmap = new Bitmap();
    bitmap->surface = cairo_image_surface_create(format, cx, cy);
    if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS) {
        delete bitmap;
        return nullptr;
    }
    bitmap->width = cx;
    bitmap->height = cy;
    return static_cast<HBITMAP>(Register(bitmap));
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    return NewBitmap(cx, cy, CAIRO_FORMAT_RGB24);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits) {
    if (bitCount != 32) return nullptr;
    HBITMAP handle = NewBitmap(width, height, CAIRO_FORMAT_RGB24);
    if (handle && bits) SetBitmapBits(handle, static_cast<DWORD>(width * height * 4), bits);
    return handle;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    // Cleared first, so each failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (info == nullptr || info->bmiHeader.biBitCount != 32 ||
        info->bmiHeader.biCompression != BI_RGB)
        return nullptr;
    int width = info->bmiHeader.biWidth;
    int height =
        info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    // Unlike other bitmaps a DIB section keeps its fourth byte, as alpha for AlphaBlend.
    HBITMAP handle = NewBitmap(width, height, CAIRO_FORMAT_ARGB32);
    if (handle == nullptr) return nullptr;
    auto* bitmap = reinterpret_cast<Bitmap*>(handle);
    // Cairo stores the top row first. A positive height promises the program the bottom row first,
    // so it gets a separate zeroed buffer that the Sync methods mirror; a negative height matches
    // cairo's order, and the program gets the surface's own memory.
    if (info->bmiHeader.biHeight > 0) {
        bitmap->bottomUpBits =
            static_cast<unsigned char*>(std::calloc(static_cast<size_t>(width) * height, 4));
        bitmap->dibBits = bitmap->bottomUpBits;
    } else {
        cairo_surface_flush(bitmap->surface);
        std::memset(cairo_image_surface_get_data(bitmap->surface), 0,
                    static_cast<size_t>(cairo_image_surface_get_stride(bitmap->surface)) * height);
        cairo_surface_mark_dirty(bitmap->surface);
        bitmap->dibBits = cairo_image_surface_get_data(bitmap->surface);
    }
    if (bits) *bits = bitmap->dibBits;
    return handle;
}

// The object's kind picks the slot, and the object that was in it is returned. An empty font,
// brush or pen slot stands for the stock default, which is returned then, so the caller has
// something to select back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = DcFromHandle(hdc);
    GdiObject* o = FromHandle(object);
    if (dc == nullptr || o == nullptr) return nullptr;
    GdiObject* previous = nullptr;
    switch (o->kind) {
        case ObjectKind::Bitmap:
            // Only memory contexts take a bitmap; for a window or the screen the call fails and
            // changes nothing.
            if (dc->kind != DcKind::Memory) return nullptr;
            previous = dc->bitmap;
            dc->bitmap = static_cast<Bitmap*>(o);
            break;
        case ObjectKind::Font:
            previous = dc->font ? dc->font : DefaultFont();
            dc->font = static_cast<Font*>(o);
            break;
        case ObjectKind::Brush:
            previous = dc->brush ? static_cast<GdiObject*>(dc->brush)
                                 : FromHandle(GetStockObject(WHITE_BRUSH));
            dc->brush = static_cast<Brush*>(o);
            break;
        case ObjectKind::Pen:
            previous =
                dc->pen ? static_cast<GdiObject*>(dc->pen) : FromHandle(GetStockObject(BLACK_PEN));
            dc->pen = static_cast<Pen*>(o);
            break;
        case ObjectKind::Region:
            // For a region the result is a status number cast to a handle, not an object, and the
            // selection counts are left alone.
            return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(SIMPLEREGION));
    }
    // Counted up before the old one is counted down, so selecting the same object again does not
    // pass through zero, where another thread's DeleteObject could free it.
    Retain(o);
    Drop(previous);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_BITMAP:
            return dc->bitmap;
        case OBJ_FONT:
            return FontOrDefault(dc);
        case OBJ_BRUSH:
            return dc->brush;
        case OBJ_PEN:
            return dc->pen;
    }
    return nullptr;
}

// Stock objects report success but stay. Others are taken out of the live set before they are
// freed, so deleting the same handle twice returns FALSE the second time.
BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FromHandle(object);
    if (o == nullptr) return FALSE;
    if (o->stock) return TRUE;
    if (o->selections.load() > 0) return FALSE;  // still selected into a DC, as on Windows
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        LiveObjects().erase(o);
    }
    delete o;
    return TRUE;
}

HGDIOBJ GetStockObject(int index) {
    static GdiObject* stock[18] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        // In the order of the index constants: DKGRAY_BRUSH is 3 and gets 0x404040.
        const COLORREF brushColors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int i = 0; i <= BLACK_BRUSH; ++i) {
            auto* b = new Brush();
            b->color = brushColors[i];
            stock[i] = b;
        }
        auto* hollow = new Brush();
        hollow->hollow = true;
        stock[NULL_BRUSH] = hollow;
        const COLORREF penColors[] = {0xFFFFFF, 0x000000, 0x000000};
        for (int i = WHITE_PEN; i <= NULL_PEN; ++i) {
            auto* p = new Pen();
            p->color = penColors[i - WHITE_PEN];
            stock[i] = p;
        }
        // Indexes 0 to 8 are all filled by now. The stock flag is set before registration, so
        // these handles cannot be deleted even for a moment.
        for (int i = 0; i <= NULL_PEN; ++i) {
            stock[i]->stock = true;
            Register(stock[i]);
        }
        // Both font indexes share the one default font, which is already registered.
        stock[SYSTEM_FONT] = DefaultFont();
        stock[DEFAULT_GUI_FONT] = DefaultFont();
    });
    if (index < 0 || index >= 18) return nullptr;
    return stock[index];
}

// A null out asks for the size needed. A bitmap needs room for the whole structure, while a font
// is cut to the given size and the number of bytes copied is returned.
int GetObjectW(HANDLE handle, int size, LPVOID out) {
    GdiObject* o = FromHandle(handle);
    if (o == nullptr) return 0;
    if (o->kind == ObjectKind::Bitmap) {
        auto* b = static_cast<Bitmap*>(o);
        if (out == nullptr) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bm{0, b->width, b->height, b->width * 4, 1, 32, b->dibBits};
        std::memcpy(out, &bm, sizeof(bm));
        return sizeof(BITMAP);
    }
    if (o->kind == ObjectKind::Font) {
        if (out == nullptr) return sizeof(LOGFONTW);
        int n =
            size < static_cast<int>(sizeof(LOGFONTW)) ? size : static_cast<int>(sizeof(LOGFONTW));
        std::memcpy(out, &static_cast<Font*>(o)->logFont, static_cast<size_t>(n));
        return n;
    }
    return 0;
}

// Copies rows from the top down without padding and returns the bytes written.
LONG GetBitmapBits(HBITMAP handle, LONG size, LPVOID bits) {
    GdiObject* o = FromHandle(handle);
    if (o == nullptr || o->kind != ObjectKind::Bitmap || bits == nullptr || size <= 0) return 0;
    auto* b = static_cast<Bitmap*>(o);
    b->SyncFromBits();
    cairo_surface_flush(b->surface);
    const unsigned char* data = cairo_image_surface_get_data(b->surface);
    int stride = cairo_image_surface_get_stride(b->surface);
    size_t row = static_cast<size_t>(b->width) * 4;
    size_t total = 0;
    auto* dest = static_cast<unsigned char*>(bits);
    for (int y = 0; y < b->height && total < static_cast<size_t>(size); ++y) {
        // The last row may be partial: with 40-byte rows and room for 100 bytes, the copies are
        // 40, 40 and 20.
        size_t n =
            row < static_cast<size_t>(size) - total ? row : static_cast<size_t>(size) - total;
        std::memcpy(dest + total, data + static_cast<size_t>(y) * stride, n);
        total += n;
    }
    return static_cast<LONG>(total);
}

LONG SetBitmapBits(HBITMAP handle, DWORD size, const void* bits) {
    GdiObject* o = FromHandle(handle);
    if (o == nullptr || o->kind != ObjectKind::Bitmap || bits == nullptr) return 0;
    auto* b = static_cast<Bitmap*>(o);
    // Needed even though pixels are about to be replaced: SyncToBits writes the whole bitmap back,
    // so rows beyond size must first hold what the program has in its buffer.
    b->SyncFromBits();
    cairo_surface_flush(b->surface);
    unsigned char* data = cairo_image_surface_get_data(b->surface);
    int stride = cairo_image_surface_get_stride(b->surface);
    size_t row = static_cast<size_t>(b->width) * 4;
    size_t total = 0;
    const auto* source = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < b->height && total < size; ++y) {
        size_t n = row < size - total ? row : size - total;
        std::memcpy(data + static_cast<size_t>(y) * stride, source + total, n);
        total += n;
    }
    cairo_surface_mark_dirty(b->surface);
    b->SyncToBits();
    return static_cast<LONG>(total);
}

// Resolution and colour depth do not depend on the handle, so a null one works. The size is that
// of the selected bitmap for a memory context and 0 for others.
int GetDeviceCaps(HDC hdc, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return CurrentDpi();
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case HORZRES:
        case VERTRES: {
            DeviceContext* dc = DcFromHandle(hdc);
            if (dc && dc->kind == DcKind::Memory && dc->bitmap)
                return index == HORZRES ? dc->bitmap->width : dc->bitmap->height;
            return 0;
        }
    }
    return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* brush = new Brush();
    // Drops the high byte, so flags kept there do not reach the stored colour.
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Register(brush));
}
