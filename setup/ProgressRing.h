// The emblem progress ring of the download page: the coloured ring grows clockwise
// from 6 o'clock, one quarter of the circle per 25 percent, by copying parts of the
// ringed and the ringless emblem over each other.
#pragma once

#include "setup/PixelFrame.h"

#include <vector>

class ProgressRing {
public:
    static constexpr int kRadius = 156;  // half the emblem size, plus 1
    static constexpr int kLast = 310;    // last pixel row and column of the emblem

    // A part of one emblem image, pixels x0..x1, y0..y1 with both ends included.
    struct Region {
        bool fromRingEmblem;  // image 183; otherwise the ringless image 190
        int x0, y0, x1, y1;
    };
    // The emblem copied whole first: the ringed one from 50 percent on.
    static bool StartsWithRing(int percent) { return percent >= 50; }
    // The parts copied over that emblem at `percent`.
    static std::vector<Region> Regions(int percent);

    // The frame becomes the plain background with the emblem at `emblemLeft`,
    // `emblemTop`, showing the ring at `percent`.
    static void Compose(PixelFrame& frame, int percent, PixelView background, PixelView emblem,
                        PixelView ringEmblem, int emblemLeft, int emblemTop);
};
