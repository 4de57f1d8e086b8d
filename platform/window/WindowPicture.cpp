// A window's picture as its user sees it: the back buffer with the visible child
// windows (native edit fields, list views) drawn over it at their places; and the
// whole screen.
#include "platform/window/WindowSnapshot.h"
#include "platform/window/WindowTypes.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {
namespace window {
namespace {

cairo_surface_t* CopyBackBuffer(Window& w) {
    std::lock_guard<std::mutex> guard(w.surface->lock);
    cairo_surface_t* buffer = w.surface->surface;
    if (buffer == nullptr) return nullptr;
    cairo_surface_flush(buffer);
    cairo_surface_t* copy =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(buffer),
                                   cairo_image_surface_get_height(buffer));
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, buffer, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
}

// Children are drawn in creation order, as GTK stacks them; main thread only.
void DrawChildren(HWND parent, cairo_surface_t* picture) {
    // Children created or moved since the last frame get their places first.
    auto top = Find(parent);
    if (top && top->widget && GTK_IS_CONTAINER(top->widget))
        gtk_container_check_resize(GTK_CONTAINER(top->widget));
    cairo_t* cr = cairo_create(picture);
    for (const auto& child : All()) {
        if (child->parent != parent || !child->IsChild() || child->destroyed.load()) continue;
        GtkWidget* widget = child->widget;
        if (widget == nullptr || !gtk_widget_get_mapped(widget)) continue;
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        RECT r = child->Rect();
        cairo_save(cr);
        cairo_translate(cr, r.left, r.top);
        cairo_rectangle(cr, 0, 0, allocation.width, allocation.height);
        cairo_clip(cr);
        gtk_widget_draw(widget, cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
}

// True while some thread runs the main loop (it owns the main context meanwhile).
bool MainLoopRunning() {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return true;
    g_main_context_release(context);
    return false;
}

// Another thread hands the drawing to the main thread, which may no longer run its
// loop (a program at its end, its dialog gone): the children are then left out, the
// picture is not waited for.
struct ChildDrawing {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
};

void DrawChildrenFromAnyThread(HWND parent, cairo_surface_t* picture) {
    if (OnMainThread()) {
        DrawChildren(parent, picture);
        return;
    }
    auto job = std::make_shared<ChildDrawing>();
    cairo_surface_t* target = cairo_surface_reference(picture);
    RunOnMain([job, parent, target] {
        {
            std::lock_guard<std::mutex> guard(job->lock);
            if (!job->abandoned) DrawChildren(parent, target);
            job->done = true;
        }
        job->finished.notify_all();
        cairo_surface_destroy(target);
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::unique_lock<std::mutex> guard(job->lock);
    while (!job->done) {
        if (std::chrono::steady_clock::now() >= limit || !MainLoopRunning()) {
            job->abandoned = true;
            return;
        }
        job->finished.wait_for(guard, std::chrono::milliseconds(20));
    }
}

// The picture of a top-level window, or null; the caller destroys it.
cairo_surface_t* ComposeWindowPicture(HWND hwnd) {
    auto w = Find(hwnd);
    if (!w || !w->surface) return nullptr;
    cairo_surface_t* picture = CopyBackBuffer(*w);
    if (picture == nullptr || !GtkReady()) return picture;
    DrawChildrenFromAnyThread(hwnd, picture);
    cairo_surface_flush(picture);
    return picture;
}

}  // namespace
}  // namespace window

bool SaveWindowPng(HWND hwnd, const char* path) {
    if (path == nullptr) return false;
    cairo_surface_t* picture = window::ComposeWindowPicture(hwnd);
    if (picture == nullptr) return false;
    bool saved = cairo_surface_write_to_png(picture, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(picture);
    return saved;
}

bool GetWindowPicture(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height) {
    cairo_surface_t* picture = window::ComposeWindowPicture(hwnd);
    if (picture == nullptr) return false;
    width = cairo_image_surface_get_width(picture);
    height = cairo_image_surface_get_height(picture);
    pixels.resize(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(picture);
    return true;
}

bool GetScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!window::EnsureGtk()) return false;
    bool ok = false;
    window::RunOnMainAndWait([&] {
        GdkWindow* root = gdk_get_default_root_window();
        width = gdk_window_get_width(root);
        height = gdk_window_get_height(root);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
        if (shot == nullptr) return;
        const int channels = gdk_pixbuf_get_n_channels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* data = gdk_pixbuf_read_pixels(shot);
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const guchar* p = data + static_cast<size_t>(y) * stride + x * channels;
                pixels[static_cast<size_t>(y) * width + x] =
                    static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
            }
        }
        g_object_unref(shot);
        ok = true;
    });
    return ok;
}

}  // namespace platform
