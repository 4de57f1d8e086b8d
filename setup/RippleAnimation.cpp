/*
 * Draws a ripple by table look-up: the constructor works out each pixel's distance from the centre
 * once, Advance turns the current rings into a table of colours by whole distance, and Compose
 * copies the frame through that table. Until the first Advance the table is white.
 */
#include "setup/RippleAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

// Each channel is cut to a whole number: 255 with keep 0.95 and grey 7.65 gives 249.9, stored as
// 249. The top byte comes out as 0.
uint32_t Blend(uint32_t colour, double keep, double grey) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double channel = ((colour >> shift) & 0xFF) * keep + grey;
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return result;
}

}  // namespace

RippleAnimation::RippleAnimation(int width, int height, POINT centre)
    : width(std::max(width, 0)), height(std::max(height, 0)), colours(kColourEntries, 0xFFFFFFu) {
    size_t count = static_cast<size_t>(this->width) * this->height;
    distances.resize(count);
    wholeDistances.resize(count);
    for (int y = 0; y < this->height; ++y) {
        for (int x = 0; x < this->width; ++x) {
            double dx = x - centre.x, dy = y - centre.y;
            double d = std::sqrt(dx * dx + dy * dy);
            size_t i = static_cast<size_t>(y) * this->width + x;
            distances[i] = d;
            wholeDistances[i] =
                static_cast<uint16_t>(std::min(static_cast<int>(d), kColourEntries - 1));
        }
    }
}

int RippleAnimation::RingRadius(DWORD age) { return static_cast<int>(age * 0.178); }

double RippleAnimation::RingWeight(DWORD age) {
    // A ring past its lifetime gets 0 here, where the unsigned subtraction would wrap to a huge
    // value.
    DWORD left = age < kRingLifetime ? kRingLifetime - age : 0;
    // At 2000 ms left the product is also 0.05, so the fade starts without a jump.
    return left >= kFadeTime ? 0.05 : left * 0.000025;
}

void RippleAnimation::Advance(DWORD now) {
    UpdateRings(now);
    BuildColourTable();
}

void RippleAnimation::UpdateRings(DWORD now) {
    if (rings.empty() || now - rings.back().start > kRingInterval - 1)
        rings.push_back({0, now, 0.05});
    for (auto it = rings.begin(); it != rings.end();) {
        DWORD age = now - it->start;
        if (age >= kRingLifetime) {
            it = rings.erase(it);
            continue;
        }
        it->radius = RingRadius(age);
        it->weight = RingWeight(age);
        ++it;
    }
}

void RippleAnimation::BuildColourTable() {
    std::fill(colours.begin(), colours.end(), 0xFFFFFFu);
    auto setRange = [this](int from, int to, uint32_t c) {
        from = std::max(from, 0);
        to = std::min(to, kColourEntries);
        for (int i = from; i < to; ++i) colours[i] = c;
    };
    uint32_t c = 0xFFFFFFu;
    int prev = 0;
    // The walk starts at the oldest, widest ring and `c` keeps the blends so far, so the colour
    // darkens towards the centre.
    for (const Ring& ring : rings) {
        c = Blend(c, 1.0 - ring.weight, kGrey * ring.weight);
        setRange(std::min(prev, ring.radius), std::max(prev, ring.radius), c);
        prev = ring.radius;
    }
    c = Blend(c, 0.95, kGrey * 0.05);
    setRange(0, prev, c);
}

void RippleAnimation::Compose(PixelFrame& frame) const {
    if (frame.Width() != width || frame.Height() != height) return;
    uint32_t* out = frame.Data();
    const uint32_t* table = colours.data();
    const uint16_t* whole = wholeDistances.data();
    size_t count = wholeDistances.size();
    for (size_t i = 0; i < count; ++i) out[i] = table[whole[i]];
}
