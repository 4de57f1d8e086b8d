// Copies between device contexts and fills.
#include "platform/gdi/GdiObjects.h"

using namespace platform::gdi;

namespace {

// Shared by the three blits: draws the source rectangle scaled into the destination rectangle.
// Empty or negative extents are refused, which also keeps the divisions by cx1 and cy1 from
// meeting a zero.
BOOL Copy(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, int cx1, int cy1,
          double alpha, bool blend) {
    DeviceContext* to = DcFromHandle(dest);
    DeviceContext* from = DcFromHandle(source);
    if (to == nullptr || from == nullptr || cx <= 0 || cy <= 0 || cx1 <= 0 || cy1 <= 0)
        return FALSE;
    // The source is acquired before the Canvas exists. For a window both take that window's mutex,
    // so copying within one window in the other order would deadlock.
    cairo_surface_t* image = AcquireSource(from);
    if (image == nullptr) return FALSE;
    {
        Canvas canvas(to);
        if (canvas) {
            cairo_t* cr = canvas.Cairo();
            // Only pixels the source really has are copied; the rest of the
            // destination keeps what it holds.
            double sx = double(cx) / cx1, sy = double(cy) / cy1;
            int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
            cairo_rectangle(cr, x, y, cx, cy);
            cairo_clip(cr);
            // The second clip is the whole source image mapped to the destination. With cx 100,
            // cx1 50 and a source 40 pixels wide from x1 = 0, the scale is 2 and only the first 80
            // columns are painted.
            cairo_rectangle(cr, x - x1 * sx, y - y1 * sy, w * sx, h * sy);
            cairo_clip(cr);
            // Translate before scale, so that the -x1 offset below counts in source pixels. With x
            // 10, x1 4 and scale 2, source pixel 6 lands at 10 + (6 - 4) * 2 = 14.
            cairo_translate(cr, x, y);
            cairo_scale(cr, sx, sy);
            cairo_set_source_surface(cr, image, -x1, -y1);
            if (cx != cx1 || cy != cy1)
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            // SOURCE overwrites the clipped area; OVER lets the destination show through where the
            // source has alpha.
            cairo_set_operator(cr, blend ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
            if (alpha < 1.0) {
                cairo_paint_with_alpha(cr, alpha);
            } else {
                cairo_paint(cr);
            }
        }
    }
    cairo_surface_destroy(image);
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop) {
    // These two fills need no source, so a null source handle is fine here. Negative extents give
    // an inverted rectangle, for which FillRect draws nothing.
    if (rop == BLACKNESS || rop == WHITENESS) {
        RECT rect{x, y, x + cx, y + cy};
        HBRUSH brush = CreateSolidBrush(rop == BLACKNESS ? 0 : 0xFFFFFF);
        FillRect(dest, &rect, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return Copy(dest, x, y, cx, cy, source, x1, y1, cx, cy, 1.0, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, int cx1,
                int cy1, DWORD) {
    return Copy(dest, x, y, cx, cy, source, x1, y1, cx1, cy1, 1.0, false);
}

// Maps the constant alpha from 0..255 to 0..1: 128 gives about 0.5, and 255 gives exactly 1.0,
// which takes the plain paint in Copy. Alpha per pixel counts only for sources with an alpha
// channel, such as DIB sections, and cairo expects their colours premultiplied.
BOOL AlphaBlend(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, int cx1,
                int cy1, BLENDFUNCTION blend) {
    return Copy(dest, x, y, cx, cy, source, x1, y1, cx1, cy1, blend.SourceConstantAlpha / 255.0,
                true);
}

// Returns 0 for a bad handle or a null rectangle. A hollow brush or an empty rectangle counts as
// success although nothing is drawn.
int FillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
    DeviceContext* dc = DcFromHandle(hdc);
    GdiObject* o = FromHandle(handle);
    if (dc == nullptr || rect == nullptr || o == nullptr || o->kind != ObjectKind::Brush) return 0;
    auto* brush = static_cast<Brush*>(o);
    if (brush->hollow) return 1;
    // GDI fills nothing for an empty or inverted rectangle.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    Canvas canvas(dc);
    if (!canvas) return 0;
    cairo_t* cr = canvas.Cairo();
    SetSourceColor(cr, brush->color);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(cr);
    return 1;
}

// Returns the colour without its high byte. Each call opens a Canvas, which for a window locks it
// and reports a change, and for a bottom-up DIB copies the whole bitmap both ways, so loops over
// many pixels are slow.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return CLR_INVALID;
    Canvas canvas(dc);
    if (!canvas) return CLR_INVALID;
    SetSourceColor(canvas.Cairo(), color);
    cairo_set_operator(canvas.Cairo(), CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(canvas.Cairo(), x, y, 1, 1);
    cairo_fill(canvas.Cairo());
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return CLR_INVALID;
    cairo_surface_t* image = AcquireSource(dc);
    if (image == nullptr) return CLR_INVALID;
    COLORREF result = CLR_INVALID;
    cairo_surface_flush(image);
    // Coordinates outside the image leave the result at CLR_INVALID.
    if (x >= 0 && y >= 0 && x < cairo_image_surface_get_width(image) &&
        y < cairo_image_surface_get_height(image)) {
        const unsigned char* row =
            cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        // Cairo keeps red in bits 16 to 23, COLORREF in the lowest byte, so the ends are swapped:
        // pixel 0xFF8000 comes back as 0x0080FF.
        result = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    cairo_surface_destroy(image);
    return result;
}
