// How a link that has finished takes work from one that still runs. The victim is the
// link that would take longest to finish. It is split so that both parts end together,
// but no part smaller than a floor is left or handed over; where no such split exists and
// the finished link's mirror would fetch the rest sooner by a clear margin, the rest is
// taken over whole (the end game), and the slow link keeps what it has written. So a
// trickling mirror cannot hold the end of a download for long.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstdint>
#include <map>

struct WorkPlan {
    enum Kind { kNone, kSplit, kTakeOver };
    Kind kind = kNone;
    int64_t at = 0;  // the first byte the new link fetches
};

class SplitRule {
public:
    static constexpr int64_t kFloor = 256 * 1024;
    // A link that received nothing for this long is taken to have no speed at all.
    static constexpr uint32_t kQuietMs = 2000;
    // A link is taken over only when that saves this much time at least ...
    static constexpr int64_t kMarginMs = 1000;
    // ... and only after it had the time to show its speed.
    static constexpr uint32_t kMinAgeMs = 1000;

    // Nothing arrived for a while although the link had the time to receive.
    static bool IsQuiet(const LinkItem& link, uint32_t now);
    // Milliseconds the link needs for the rest of its range; a link without a measured
    // speed yet is assumed to run at assumedSpeed. -1 stands for never.
    static int64_t RemainingMs(const LinkItem& link, uint32_t now, uint32_t assumedSpeed);
    // The running link with the most to do (time first, then bytes, then the lower id);
    // null when no running link has a byte left.
    static LinkItem* Victim(std::map<int, LinkItem>& links, uint32_t now, uint32_t assumedSpeed);
    // What a new link on a mirror that fetches newSpeed bytes per second (0: not known)
    // does with the victim's range.
    static WorkPlan Plan(const LinkItem& victim, uint32_t newSpeed, uint32_t now);

private:
    // Bytes of remaining the victim keeps so that both parts end together.
    static int64_t Share(int64_t remaining, uint32_t victimSpeed, uint32_t newSpeed);
    static uint32_t CurrentSpeed(const LinkItem& link, uint32_t now);
};
