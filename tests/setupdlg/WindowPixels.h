// The setup window's back buffer and the skin images, as 0xRRGGBB pixels, for tests
// that check what the window shows.
#pragma once

#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "skin/BMData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace setupdlgtest {

struct Pixels {
    std::vector<uint32_t> data;
    int width = 0;
    int height = 0;

    // A failed read gives an empty picture of size zero, so Has is false everywhere and Shows and
    // Count find nothing.
    static Pixels Of(HWND hwnd) {
        Pixels p;
        if (!platform::GetWindowPixels(hwnd, p.data, p.width, p.height)) p = Pixels{};
        return p;
    }
    // An image that fails to load comes back empty, which Shows never counts as a match.
    static Pixels OfImage(int id) {
        Pixels p;
        BMData image;
        if (!image.Load(id)) return p;
        p.width = image.width;
        p.height = image.height;
        p.data.resize(static_cast<size_t>(p.width) * p.height);
        for (size_t i = 0; i < p.data.size(); ++i) {
            // Each pixel takes four bytes: blue, green, red and one left out here. The bytes C7 ED
            // FF become 0xFFEDC7, the layout Red, Green and Blue take apart.
            const unsigned char* px = image.pixels + i * 4;
            p.data[i] = px[0] | (px[1] << 8) | (px[2] << 16);
        }
        return p;
    }
    bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Does not check the range; call Has first for a point that may lie outside.
    uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
    // True when the image's pixels lie unchanged at (x, y).
    bool Shows(const Pixels& image, int x, int y) const {
        // Two opposite corners inside mean the whole image is inside. In a picture 622 wide, an
        // image 17 wide fits at x = 605 but not at 606.
        if (image.data.empty() || !Has(x, y) || !Has(x + image.width - 1, y + image.height - 1))
            return false;
        for (int iy = 0; iy < image.height; ++iy)
            for (int ix = 0; ix < image.width; ++ix)
                if (At(x + ix, y + iy) != image.At(ix, iy)) return false;
        return true;
    }
    // How many pixels of the rectangle satisfy `test`.
    int Count(const RECT& r, const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Has(x, y)) {
                    uint32_t c = At(x, y);
                    n += test((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) ? 1 : 0;
                }
        return n;
    }
};

inline int Red(uint32_t c) { return (c >> 16) & 0xFF; }
inline int Green(uint32_t c) { return (c >> 8) & 0xFF; }
inline int Blue(uint32_t c) { return c & 0xFF; }
// The largest difference in one channel, not the sum: 0x102030 and 0x132031 are 3 apart.
inline int Distance(uint32_t a, uint32_t b) {
    int d = std::abs(Red(a) - Red(b));
    d = std::max(d, std::abs(Green(a) - Green(b)));
    return std::max(d, std::abs(Blue(a) - Blue(b)));
}

}  // namespace setupdlgtest
