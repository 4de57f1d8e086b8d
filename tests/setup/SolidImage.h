// Solid-colour pictures standing in for the skin images, so that every composed
// pixel tells which picture it came from.
#pragma once

#include "setup/PixelFrame.h"

#include <cstdint>
#include <vector>

struct SolidImage {
    SolidImage(int width, int height, uint32_t colour)
        : pixels(static_cast<size_t>(width) * height, colour), width(width), height(height) {}
    PixelView View() const { return {pixels.data(), width, height}; }
    std::vector<uint32_t> pixels;
    int width;
    int height;
};
