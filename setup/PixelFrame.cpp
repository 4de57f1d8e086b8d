/*
 * Composes frames by clipped copies of skin images and hands the result to a GDI bitmap. Writes
 * made here mask off the fourth byte, so colours compare as plain 24-bit values.
 */
#include "setup/PixelFrame.h"

#include "skin/BMData.h"

#include <algorithm>
#include <cstring>

// The view only borrows the pixels, read as four bytes each, so the image must outlive it.
PixelView ViewOf(const BMData& image) {
    return {reinterpret_cast<const uint32_t*>(image.pixels), image.width, image.height};
}

PixelFrame::PixelFrame(int width, int height, uint32_t fill)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      pixels(static_cast<size_t>(this->width) * this->height, fill & 0xFFFFFFu) {}

void PixelFrame::Fill(uint32_t colour) {
    std::fill(pixels.begin(), pixels.end(), colour & 0xFFFFFFu);
}

void PixelFrame::CopyFrom(PixelView image) {
    CopyRegion(image, 0, 0, 0, 0, image.width - 1, image.height - 1);
}

void PixelFrame::CopyRegion(PixelView image, int left, int top, int x0, int y0, int x1, int y1) {
    if (image.Empty()) return;
    // Limits are in image coordinates. A left of -10 starts at column 10; a 311-wide image at left
    // 500 in a 622-wide frame ends at column 121. Without overlap the loops do not run.
    x0 = std::max({x0, 0, -left});
    y0 = std::max({y0, 0, -top});
    x1 = std::min({x1, image.width - 1, width - 1 - left});
    y1 = std::min({y1, image.height - 1, height - 1 - top});
    for (int y = y0; y <= y1; ++y) {
        const uint32_t* from = image.pixels + static_cast<size_t>(y) * image.width;
        uint32_t* to = pixels.data() + static_cast<size_t>(top + y) * width + left;
        for (int x = x0; x <= x1; ++x) to[x] = from[x] & 0xFFFFFFu;
    }
}

void PixelFrame::CopyImage(PixelView image, int left, int top) {
    CopyRegion(image, left, top, 0, 0, image.width - 1, image.height - 1);
}

void PixelFrame::CopyImageExcept(PixelView image, int left, int top, uint32_t skip) {
    if (image.Empty()) return;
    int x0 = std::max(0, -left), y0 = std::max(0, -top);
    int x1 = std::min(image.width - 1, width - 1 - left);
    int y1 = std::min(image.height - 1, height - 1 - top);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            uint32_t value = image.At(x, y);
            // `value` has its fourth byte cleared, so a `skip` with that byte set would match
            // nothing.
            if (value != skip) pixels[static_cast<size_t>(top + y) * width + left + x] = value;
        }
    }
}

bool PixelFrame::ToBitmap(HBITMAP bitmap) const {
    DWORD size = static_cast<DWORD>(pixels.size() * sizeof(uint32_t));
    return bitmap && SetBitmapBits(bitmap, size, pixels.data()) != 0;
}
