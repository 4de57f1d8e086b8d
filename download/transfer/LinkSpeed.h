// How fast a link receives, kept apart from the transfer: bytes over windows of at least
// a fifth of a second, since single deliveries come too close together, with a first
// estimate at once so that a range that ends quickly still counts.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstdint>

class LinkSpeed {
public:
    static constexpr uint32_t kWindowMs = 200;
    static constexpr uint32_t kShortRangeMs = 1000;

    // bytes arrived at tick now.
    static void OnReceived(LinkItem& link, int64_t bytes, uint32_t now);
    // The transfer ended at link.finishTick: a range that took less than a second never
    // completed a window, and its average is the better measure of its mirror.
    static void OnEnded(LinkItem& link);

private:
    static uint32_t BytesPerSecond(int64_t bytes, uint32_t ms);
};
