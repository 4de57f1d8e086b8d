/*
 * Paints a finish picture into a frame inside a growing disc. Advance settles the radius for the
 * frame and Apply then draws with that radius, so Advance comes first; at radius 0 Apply leaves
 * the frame as it is.
 */
#include "setup/RevealDisc.h"

#include <algorithm>

int RevealDisc::TargetRadius(int fullRadius, int installProgress) {
    // A full radius of 415 at progress 500 gives 400 * 500 / 1000 + 15 = 215; multiplying before
    // dividing keeps the fraction.
    return (fullRadius - kStartRadius) * installProgress / 1000 + kStartRadius;
}

int RevealDisc::Advance(int installProgress) {
    radius = std::min(radius + 1, TargetRadius(fullRadius, installProgress));
    return radius;
}

void RevealDisc::Apply(PixelFrame& frame, const std::vector<double>& distances, POINT centre,
                       PixelView finish) const {
    if (radius <= 0 || finish.Empty()) return;
    const int w = frame.Width();
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    if (distances.size() != static_cast<size_t>(w) * frame.Height()) return;
    int x0 = std::max(cx - radius, 0), x1 = std::min({cx + radius, w - 1, finish.width - 1});
    int y0 = std::max(cy - radius, 0);
    int y1 = std::min({cy + radius, frame.Height() - 1, finish.height - 1});
    uint32_t* pixels = frame.Data();
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            double distance = distances[i];
            int d = static_cast<int>(distance);
            if (d >= radius) continue;
            uint32_t under = finish.At(x, y);
            if (d != radius - 1) {
                pixels[i] = under;
                continue;
            }
            // With radius 10, a pixel at distance 9.25 has d = 9 and f = 0.25: a quarter of the
            // old colour stays, three quarters come from the finish picture.
            double f = distance - d;
            uint32_t over = pixels[i], mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                double channel =
                    ((over >> shift) & 0xFF) * f + ((under >> shift) & 0xFF) * (1.0 - f);
                mixed |= static_cast<uint32_t>(channel) << shift;
            }
            pixels[i] = mixed;
        }
    }
}
