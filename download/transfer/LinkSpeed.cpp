/*
 * Keeps a link's speed current from the bytes delivered, and replaces it by the average when a
 * short range ends.
 */
#include "download/transfer/LinkSpeed.h"

#include <algorithm>
#include <cstdint>

uint32_t LinkSpeed::BytesPerSecond(int64_t bytes, uint32_t ms) {
    // 50000 bytes in 200 ms give 250000. Zero ms counts as 1, and larger results stop at
    // UINT32_MAX.
    return static_cast<uint32_t>(
        std::min<int64_t>(bytes * 1000 / std::max<uint32_t>(ms, 1), UINT32_MAX));
}

void LinkSpeed::OnReceived(LinkItem& link, int64_t bytes, uint32_t now) {
    link.windowBytes += bytes;
    if (link.speed == 0 && link.windowBytes > 0) {
        link.speed = BytesPerSecond(link.windowBytes, now - link.windowTick);
    }
    // Unsigned subtraction stays right when the tick counter wraps.
    if (now - link.windowTick >= kWindowMs) {
        link.speed = BytesPerSecond(link.windowBytes, now - link.windowTick);
        link.windowBytes = 0;
        link.windowTick = now;
    }
    link.lastTick = now;
}

void LinkSpeed::OnEnded(LinkItem& link) {
    uint32_t lasted = link.finishTick - link.startTick;
    if (lasted < kShortRangeMs && link.pos > link.start) {
        link.speed = BytesPerSecond(link.pos - link.start, lasted);
    }
}
