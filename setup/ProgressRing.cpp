/*
 * Shows progress with rectangles instead of a drawn arc: each encloses the part of the ring
 * finished or still missing in one quarter. Below 50 percent ringed parts go over the ringless
 * emblem; from 50 on, ringless parts cover what the ringed one shows too early.
 */
#include "setup/ProgressRing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

// S = whole part of r sin a, K = r - whole part of r cos a, a in single precision.
void QuarterSides(int quarterPercent, int& s, int& k) {
    const int r = ProgressRing::kRadius;
    float a = static_cast<float>(quarterPercent) * 2.0f * kPi / 100.0f;
    s = static_cast<int>(static_cast<float>(r) * std::sin(a));
    k = r - static_cast<int>(static_cast<float>(r) * std::cos(a));
}

}  // namespace

std::vector<ProgressRing::Region> ProgressRing::Regions(int percent) {
    const int r = kRadius;
    std::vector<Region> regions;
    int s = 0, k = 0;
    if (percent < 25) {
        // At 12 percent s is 106 and k is 43, giving columns 50 to 155 and rows 268 to 310. At 0
        // the first row lies past the last, so nothing is copied.
        QuarterSides(std::max(percent, 0), s, k);
        regions.push_back({true, r - s, 2 * r - 1 - k, r - 1, 2 * r - 2});
    } else if (percent < 50) {
        QuarterSides(percent - 25, s, k);
        regions.push_back({true, 0, r - 1 - s, k - 1, r - 2});
        regions.push_back({true, 0, r - 1, r - 1, 2 * r - 2});
    } else if (percent < 75) {
        // The angle now measures what is left of the quarter, since the missing part is being
        // covered.
        QuarterSides(75 - percent, s, k);
        regions.push_back({false, 2 * r - k, r - s, kLast, r - 2});
        regions.push_back({false, r, r - 1, kLast, 2 * r - 2});
    } else if (percent < 100) {
        QuarterSides(100 - percent, s, k);
        // At 75 percent r + s - 1 is 311, one past the emblem's last column, hence the limit.
        regions.push_back({false, r, 2 * r - 1 - k, std::min(r + s - 1, kLast), 2 * r - 2});
    }
    return regions;
}

void ProgressRing::Compose(PixelFrame& frame, int percent, PixelView background, PixelView emblem,
                           PixelView ringEmblem, int emblemLeft, int emblemTop) {
    // Starting from the background each time removes the previous ring, so `percent` may also
    // fall.
    frame.CopyFrom(background);
    frame.CopyImage(StartsWithRing(percent) ? ringEmblem : emblem, emblemLeft, emblemTop);
    for (const Region& part : Regions(percent)) {
        frame.CopyRegion(part.fromRingEmblem ? ringEmblem : emblem, emblemLeft, emblemTop, part.x0,
                         part.y0, part.x1, part.y1);
    }
}
