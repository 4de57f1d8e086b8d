// How a finished link takes work from a running one: no piece below the floor is left or
// handed over, and a link that would finish its rest much later than the finished link's
// mirror loses the rest to it, keeping what it wrote.
#include "download/schedule/SplitRule.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kNow = 100000;
constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;

// A running link at pos with `left` bytes to go, receiving `speed` bytes per second, that
// started `age` ms ago and last received `quiet` ms ago.
LinkItem Running(int64_t left, uint32_t speed, uint32_t age = 10000, uint32_t quiet = 100) {
    LinkItem link;
    link.start = 0;
    link.pos = 5 * kMiB;
    link.end = link.pos + left - 1;
    link.speed = speed;
    link.startTick = kNow - age;
    link.lastTick = kNow - quiet;
    link.state = kLinkRunning;
    return link;
}

}  // namespace

TEST(SplitRule, WorkGoesWhereItEndsSoonestButNoPieceIsBelowTheFloor) {
    struct Case {
        const char* name;
        LinkItem victim;
        uint32_t newSpeed;
        WorkPlan::Kind kind;
        int64_t keptByVictim;  // bytes the victim keeps (split) or 0
    } cases[] = {
        {"equal speeds, 600000 left: halves", Running(600000, 4 * kMiB), 4 * kMiB,
         WorkPlan::kSplit, 300000},
        {"equal speeds, 500000 left: halves would be below the floor", Running(500000, 4 * kMiB),
         4 * kMiB, WorkPlan::kNone, 0},
        {"speeds unknown: halves", Running(4 * kMiB, 0, 500, 500), 0, WorkPlan::kSplit, 2 * kMiB},
        {"an eighth of the speed, 4 MiB left: the share its speed carries",
         Running(4 * kMiB, 512 * kKiB), 4 * kMiB, WorkPlan::kSplit, 4 * kMiB / 9},
        {"an eighth of the speed, 1 MiB left: its share is below the floor, so taken over",
         Running(kMiB, 512 * kKiB), 4 * kMiB, WorkPlan::kTakeOver, 0},
        {"a trickle at 1 KiB/s: taken over", Running(40 * kMiB, 1 * kKiB), 4 * kMiB,
         WorkPlan::kTakeOver, 0},
        {"a trickle at 100 B/s with 300 KiB left: taken over", Running(300 * kKiB, 100),
         4 * kMiB, WorkPlan::kTakeOver, 0},
        {"nearly as fast: taking over would not save a second", Running(300 * kKiB, 3 * kMiB),
         4 * kMiB, WorkPlan::kNone, 0},
        {"slow, but too young to tell", Running(300 * kKiB, 1 * kKiB, 500), 4 * kMiB,
         WorkPlan::kNone, 0},
        {"quiet for two seconds: taken over", Running(300 * kKiB, 4 * kMiB, 10000, 2500),
         4 * kMiB, WorkPlan::kTakeOver, 0},
        {"the new mirror's speed unknown: no take-over", Running(300 * kKiB, 1 * kKiB), 0,
         WorkPlan::kNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkPlan plan = SplitRule::Plan(c.victim, c.newSpeed, kNow);
        EXPECT_EQ(plan.kind, c.kind);
        if (plan.kind == WorkPlan::kSplit) {
            EXPECT_NEAR(static_cast<double>(plan.at - c.victim.pos),
                        static_cast<double>(c.keptByVictim), 1.0);
            EXPECT_GE(plan.at - c.victim.pos, SplitRule::kFloor);
            EXPECT_GE(c.victim.end + 1 - plan.at, SplitRule::kFloor);
        }
        if (plan.kind == WorkPlan::kTakeOver) EXPECT_EQ(plan.at, c.victim.pos);
    }
}

TEST(SplitRule, NoSplitEverLeavesOrHandsOverLessThanTheFloor) {
    const uint32_t speeds[] = {0, 100, 1024, 65536, 1 << 20, 4 << 20, 64 << 20};
    for (int64_t left = 1; left < 8 * kMiB; left = left * 3 / 2 + 1) {
        for (uint32_t victimSpeed : speeds) {
            for (uint32_t newSpeed : speeds) {
                WorkPlan plan = SplitRule::Plan(Running(left, victimSpeed), newSpeed, kNow);
                if (plan.kind != WorkPlan::kSplit) continue;
                LinkItem victim = Running(left, victimSpeed);
                ASSERT_GE(plan.at - victim.pos, SplitRule::kFloor) << left;
                ASSERT_GE(victim.end + 1 - plan.at, SplitRule::kFloor) << left;
            }
        }
    }
}

TEST(SplitRule, TheVictimIsTheLinkThatWouldTakeLongest) {
    std::map<int, LinkItem> links;
    links[0] = Running(10 * kMiB, 4 * kMiB);  // 2.5 s
    links[1] = Running(kMiB, 1 * kKiB);       // 17 minutes
    links[2] = Running(20 * kMiB, 4 * kMiB);  // 5 s
    links[3] = Running(30 * kMiB, 0);         // finished: not a candidate
    links[3].state = kLinkDone;
    for (auto& entry : links) entry.second.id = entry.first;
    EXPECT_EQ(SplitRule::Victim(links, kNow, 4 * kMiB)->id, 1);
    links[1].state = kLinkRetired;
    EXPECT_EQ(SplitRule::Victim(links, kNow, 4 * kMiB)->id, 2);
    links[4] = Running(kMiB, 4 * kMiB, 10000, 3000);  // quiet: never done
    links[4].id = 4;
    EXPECT_EQ(SplitRule::Victim(links, kNow, 4 * kMiB)->id, 4);
}
