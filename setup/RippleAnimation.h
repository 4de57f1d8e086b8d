// The ripple of the installation animation: translucent grey discs start at the
// centre every 700 ms, grow by 178 pixels a second and fade out during the last two
// of their five seconds; each darkens what lies inside it.
#pragma once

#include "setup/PixelFrame.h"

#include <cstdint>
#include <deque>
#include <vector>

class RippleAnimation {
public:
    static constexpr DWORD kRingInterval = 700;
    static constexpr DWORD kRingLifetime = 5000;
    static constexpr DWORD kFadeTime = 2000;
    static constexpr int kColourEntries = 1024;
    static constexpr uint32_t kGrey = 153;

    struct Ring {
        int radius;
        DWORD start;
        double weight;
    };

    RippleAnimation(int width, int height, POINT centre);

    // Radius and weight of a ring of the given age in milliseconds (below the lifetime).
    static int RingRadius(DWORD age);
    static double RingWeight(DWORD age);

    // Adds, ages and removes rings for the time `now`, then rebuilds the colour table.
    void Advance(DWORD now);
    // Every pixel of the frame from the colour table by its distance from the centre.
    void Compose(PixelFrame& frame) const;

    const std::deque<Ring>& Rings() const { return rings; }
    const std::vector<uint32_t>& ColourTable() const { return colours; }
    // Distance of every frame pixel from the centre, rows from the top.
    const std::vector<double>& Distances() const { return distances; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    void UpdateRings(DWORD now);
    void BuildColourTable();

    int width;
    int height;
    std::deque<Ring> rings;  // oldest first
    std::vector<double> distances;
    std::vector<uint16_t> wholeDistances;  // whole parts of `distances`, capped to the table
    std::vector<uint32_t> colours;
};
