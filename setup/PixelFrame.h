// A frame of 32-bit pixels composed in memory (blue | green << 8 | red << 16, the
// fourth byte 0, rows from the top), and read-only views of skin images.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <vector>

class BMData;

struct PixelView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
    // The colour of a pixel; the fourth byte carries nothing and is dropped.
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFFu; }
};

PixelView ViewOf(const BMData& image);

class PixelFrame {
public:
    PixelFrame(int width, int height, uint32_t fill = 0xFFFFFFu);

    int Width() const { return width; }
    int Height() const { return height; }
    uint32_t* Data() { return pixels.data(); }
    const uint32_t* Data() const { return pixels.data(); }
    uint32_t At(int x, int y) const { return pixels[y * width + x]; }
    PixelView View() const { return {pixels.data(), width, height}; }

    void Fill(uint32_t colour);
    // Copies the image's top-left part that fits, at (0, 0).
    void CopyFrom(PixelView image);
    // Copies the image pixels x0..x1, y0..y1 (both ends included) to the same
    // positions relative to (left, top); parts outside either picture are left out.
    void CopyRegion(PixelView image, int left, int top, int x0, int y0, int x1, int y1);
    void CopyImage(PixelView image, int left, int top);
    // As CopyImage, leaving out the image pixels of colour `skip`.
    void CopyImageExcept(PixelView image, int left, int top, uint32_t skip);
    // Hands the pixels to a 32-bit bitmap of the same size.
    bool ToBitmap(HBITMAP bitmap) const;

private:
    int width;
    int height;
    std::vector<uint32_t> pixels;
};
