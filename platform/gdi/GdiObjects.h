// The objects behind GDI handles. Private to the stand-in: the system's code sees
// only the handles of platform/gdi/GdiApi.h.
#pragma once

#include "platform/win32.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {
namespace gdi {

// A window's back buffer. The window layer owns it; window DCs draw into it under its
// lock from any thread, and every change asks the window layer to show it.
struct WindowSurface {
    std::mutex lock;
    cairo_surface_t* surface = nullptr;  // client size, guarded by lock
    std::function<void()> changed;       // set once at creation; callable from any thread
    ~WindowSurface() {
        if (surface) cairo_surface_destroy(surface);
    }
};

enum class ObjectKind { Bitmap, Brush, Font, Pen, Region };

struct GdiObject {
    explicit GdiObject(ObjectKind kind) : kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    const ObjectKind kind;
    bool stock = false;
    std::atomic<int> selections{0};  // DCs that hold it selected; deletion is refused then
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(ObjectKind::Bitmap) {}
    ~Bitmap() override;
    cairo_surface_t* surface = nullptr;  // top-down, 32 bits per pixel (B, G, R, X/A)
    int width = 0;
    int height = 0;
    int bitCount = 32;
    // A bottom-up DIB section keeps its bits in Windows row order here and is
    // converted around every use of the surface.
    unsigned char* bottomUpBits = nullptr;
    void* dibBits = nullptr;  // what CreateDIBSection handed out, for GetObjectW
    void SyncFromBits();
    void SyncToBits();
};

struct Brush : GdiObject {
    Brush() : GdiObject(ObjectKind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct Pen : GdiObject {
    Pen() : GdiObject(ObjectKind::Pen) {}
    COLORREF color = 0;
};

struct Region : GdiObject {
    Region() : GdiObject(ObjectKind::Region) {}
    RECT rect{};
};

struct Font : GdiObject {
    Font() : GdiObject(ObjectKind::Font) {}
    ~Font() override;
    LOGFONTW logFont{};
    PangoFontDescription* description = nullptr;
    // Metrics in whole pixels, measured once.
    std::once_flag measured;
    int ascent = 0;
    int descent = 0;
    int LineHeight() const { return ascent + descent; }
};

enum class DcKind { Memory, Window, Screen };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    std::shared_ptr<WindowSurface> window;
    Bitmap* bitmap = nullptr;
    Font* font = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    COLORREF textColor = 0;
    COLORREF backgroundColor = 0xFFFFFF;
    int backgroundMode = OPAQUE;
};

// Handle checks: every live object and DC is registered, so a stale or foreign
// handle is refused instead of dereferenced.
GdiObject* FromHandle(HGDIOBJ handle);
DeviceContext* DcFromHandle(HDC hdc);
HGDIOBJ Register(GdiObject* object);
HDC RegisterDc(DeviceContext* dc);

// A DC for a window's back buffer (GetDC) or the screen (GetDC(NULL)).
HDC CreateWindowDc(std::shared_ptr<WindowSurface> surface);
Font* DefaultFont();
Font* FontOrDefault(DeviceContext* dc);
void MeasureFont(Font* font);

// The cairo surface a DC draws into, held for one drawing operation: the window
// buffer stays locked until the canvas ends, and the window is told of the change.
class Canvas {
public:
    explicit Canvas(DeviceContext* dc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* Cairo() const { return cr; }
    cairo_surface_t* Surface() const { return surface; }
    explicit operator bool() const { return cr != nullptr; }

private:
    DeviceContext* dc;
    std::unique_lock<std::mutex> windowLock;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

// A new reference to a copy-safe source for reading the DC's pixels (caller releases).
cairo_surface_t* AcquireSource(DeviceContext* dc);

void SetSourceColor(cairo_t* cr, COLORREF color);
int CurrentDpi();

}  // namespace gdi
}  // namespace platform
