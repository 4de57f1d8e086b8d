/*
 * Decides which running link gives up work and how much. Victim picks the link expected to take
 * longest; Plan then splits its rest by speed, hands over all of it, or leaves it alone. Both
 * judge a link by its current speed, which falls to 0 once it has been silent for kQuietMs.
 */
#include "download/schedule/SplitRule.h"

#include <algorithm>

namespace {

// Milliseconds from tick to now; 0 for a tick taken after now (a link created since).
uint32_t Since(uint32_t tick, uint32_t now) {
    uint32_t elapsed = now - tick;
    // A tick 5 ms after now gives 0xFFFFFFFB, which would otherwise pass for a very long silence.
    return elapsed > 0x7FFFFFFFu ? 0 : elapsed;
}

}  // namespace

uint32_t SplitRule::CurrentSpeed(const LinkItem& link, uint32_t now) {
    // A speed is measured when data arrives; silence since then says more.
    return Since(link.lastTick, now) >= kQuietMs ? 0 : link.speed;
}

bool SplitRule::IsQuiet(const LinkItem& link, uint32_t now) {
    return Since(link.lastTick, now) >= kQuietMs;
}

int64_t SplitRule::RemainingMs(const LinkItem& link, uint32_t now, uint32_t assumedSpeed) {
    int64_t remaining = link.end - link.pos + 1;
    if (remaining <= 0) return 0;
    uint32_t speed = CurrentSpeed(link, now);
    // A young link without data has proved nothing, so it is judged by assumedSpeed, not as stuck.
    bool measured = link.pos > link.start || Since(link.startTick, now) >= kQuietMs;
    if (speed == 0 && !measured) speed = assumedSpeed;
    // -1 stands for no foreseeable end, and Victim ranks it above any real time.
    if (speed == 0) return -1;
    return remaining * 1000 / speed;
}

LinkItem* SplitRule::Victim(std::map<int, LinkItem>& links, uint32_t now, uint32_t assumedSpeed) {
    LinkItem* victim = nullptr;
    int64_t victimMs = 0;
    for (auto& entry : links) {
        LinkItem& link = entry.second;
        if (link.state != kLinkRunning || link.end < link.pos) continue;
        int64_t ms = RemainingMs(link, now, assumedSpeed);
        auto longer = [](int64_t a, int64_t b) { return (a < 0 && b >= 0) || (b >= 0 && a > b); };
        // Equal times, including two of -1, are settled by the larger rest.
        if (victim == nullptr || longer(ms, victimMs) ||
            (ms == victimMs && link.end - link.pos > victim->end - victim->pos)) {
            victim = &link;
            victimMs = ms;
        }
    }
    return victim;
}

int64_t SplitRule::Share(int64_t remaining, uint32_t victimSpeed, uint32_t newSpeed) {
    if (victimSpeed == 0 || newSpeed == 0) return remaining / 2;
    // Both should finish together: at speeds 100 and 300, the victim keeps 250 of 1000 bytes.
    double share = static_cast<double>(victimSpeed) / (static_cast<double>(victimSpeed) + newSpeed);
    return static_cast<int64_t>(static_cast<double>(remaining) * share);
}

WorkPlan SplitRule::Plan(const LinkItem& victim, uint32_t newSpeed, uint32_t now) {
    WorkPlan plan;
    int64_t remaining = victim.end - victim.pos + 1;
    if (remaining <= 0) return plan;
    uint32_t victimSpeed = CurrentSpeed(victim, now);
    int64_t kept = Share(remaining, victimSpeed, newSpeed);
    // Both parts must be worth a link of their own.
    if (kept >= kFloor && remaining - kept >= kFloor) {
        plan.kind = WorkPlan::kSplit;
        plan.at = victim.pos + kept;
        return plan;
    }
    if (newSpeed == 0 || Since(victim.startTick, now) < kMinAgeMs) return plan;
    // A victim that has not received yet is not known to be slow.
    int64_t victimMs = RemainingMs(victim, now, newSpeed);
    int64_t newMs = remaining * 1000 / newSpeed;
    // 60000 bytes take 6000 ms at speed 10000 and 2000 ms at 30000; the new link takes over only
    // if the gain of 4000 ms exceeds kMarginMs.
    if (victimMs < 0 || victimMs > newMs + kMarginMs) {
        plan.kind = WorkPlan::kTakeOver;
        plan.at = victim.pos;
    }
    return plan;
}
