// Window DCs, invalidation and WM_PAINT, and the back-buffer snapshot for tests.
#include "platform/window/WindowSnapshot.h"
#include "platform/window/WindowTypes.h"

#include <chrono>

using namespace platform::window;

namespace platform {
namespace window {

// WM_PAINT comes when nothing more urgent is pending, once for any number of
// invalidations, as on Windows.
void QueuePaint(const std::shared_ptr<Window>& w) {
    // Set before the queue check, so a task already waiting will see it. Three invalidations in a
    // row queue one task and send one WM_PAINT.
    w->paintPending.store(true);
    if (w->paintQueued.exchange(true)) return;
    // A weak pointer keeps a waiting task from holding a closed window in memory.
    std::weak_ptr<Window> weak = w;
    RunOnMain(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->paintQueued.store(false);
            // The request may have been met or withdrawn since, by UpdateWindow, BeginPaint or
            // ValidateRect; the task then ends without a message.
            if (self->paintPending.load() && !self->destroyed.load())
                Dispatch(self->handle, WM_PAINT, 0, 0);
        },
        G_PRIORITY_DEFAULT_IDLE);
}

}  // namespace window
}  // namespace platform

HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr) return platform::gdi::CreateWindowDc(nullptr);
    auto w = Find(hwnd);
    if (!w) return nullptr;
    while (w && w->IsChild()) w = Find(w->parent);
    if (!w || !w->surface) return nullptr;
    return platform::gdi::CreateWindowDc(w->surface);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

// GetDC creates a new DC on each call, so releasing means deleting, and each GetDC needs its
// ReleaseDC.
int ReleaseDC(HWND, HDC hdc) { return DeleteDC(hdc); }

// The rectangle is ignored and the whole window is repainted. A child passes the request up, so it
// is the top-level window that receives WM_PAINT.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    while (w && w->IsChild()) w = Find(w->parent);
    if (!w || w->destroyed.load()) return FALSE;
    QueuePaint(w);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    w->paintPending.store(false);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w) return FALSE;
    if (w->paintPending.load()) SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    auto w = Find(hwnd);
    if (!w || paint == nullptr) return nullptr;
    w->paintPending.store(false);
    *paint = PAINTSTRUCT{};
    GetClientRect(hwnd, &paint->rcPaint);
    paint->hdc = GetDC(hwnd);
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint) ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

namespace platform {

bool GetWindowPixels(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height) {
    auto w = Find(hwnd);
    if (!w || !w->surface) return false;
    std::lock_guard<std::mutex> guard(w->surface->lock);
    cairo_surface_t* s = w->surface->surface;
    if (s == nullptr) return false;
    // Cairo may still hold drawing back; it must be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(s);
    width = cairo_image_surface_get_width(s);
    height = cairo_image_surface_get_height(s);
    pixels.resize(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y) {
        // Rows are found by stride, which may be larger than four bytes times the width. The mask
        // below drops the top byte, so 0xFF336699 is returned as 0x336699.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
    return true;
}

bool DisplayAvailable() { return window::EnsureGtk(); }

void PumpMessages() {
    if (!window::GtkReady()) return;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool PumpUntil(bool (*done)(void*), void* context, unsigned timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(context)) {
        // The condition gets a last look at the deadline. With a timeout of 0 it is normally
        // tested twice and no event is handled.
        if (std::chrono::steady_clock::now() >= end) return done(context);
        if (window::GtkReady() && g_main_context_pending(nullptr)) {
            g_main_context_iteration(nullptr, FALSE);
        } else {
            // Sleeps briefly instead of blocking in GLib, so that the condition and the deadline
            // are still checked when no event arrives.
            g_usleep(1000);
        }
    }
    return true;
}

void PressKey(HWND hwnd, UINT virtualKey) {
    window::RunOnMainAndWait([&] { window::HandleDialogKey(hwnd, virtualKey); });
}

}  // namespace platform
