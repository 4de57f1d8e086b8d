#include "setup/DownloadSpeed.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadSpeedTest, PercentIsZeroWhileTheTotalIsUnknown) {
    struct Case {
        uint32_t received, total;
        int whole;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {0, 100, 0},
        {1, 3, 33},
        {2, 3, 66},
        {100, 100, 100},
        // Sizes above 2 GiB are unsigned 32-bit values, not negative ones.
        {0xC0000000u, 0xFFFFFFFFu, 75},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadPercentWhole(c.received, c.total), c.whole);
    EXPECT_DOUBLE_EQ(DownloadPercent(1, 8), 12.5);
}

TEST(DownloadSpeedTest, SpeedsNeverDivideByZero) {
    EXPECT_EQ(BytesPerSecond(1000, 0), 1000000u);
    EXPECT_EQ(BytesPerSecond(1000, 1), 1000000u);
    EXPECT_EQ(BytesPerSecond(1500, 1000), 1500u);
    EXPECT_EQ(BytesPerSecond(1500, 999), 1501u);
    EXPECT_EQ(BytesPerSecond(0xFFFFFFFFull, 1), 0xFFFFFFFFu);  // capped, not wrapped
    // The first second of a download has an average speed too.
    EXPECT_EQ(AverageSpeed(5000, 1000, 1000), 5000000u);
    EXPECT_EQ(AverageSpeed(5000, 1000, 1500), 10000u);
    EXPECT_EQ(AverageSpeed(3000, 0xFFFFFF00u, 0xFFFFFF00u + 3000), 1000u);  // tick wrap
}

TEST(DownloadSpeedTest, DisplayedSpeedRefreshesAboutOnceASecond) {
    SpeedMeter meter;
    meter.Reset(1000);
    EXPECT_EQ(meter.DisplayedSpeed(1000, 0), 0u);         // same tick, nothing received
    EXPECT_EQ(meter.DisplayedSpeed(1000, 500), 500000u);  // same tick: divisor 1 ms
    EXPECT_EQ(meter.DisplayedSpeed(1500, 900), 500000u);  // kept within the second
    EXPECT_EQ(meter.DisplayedSpeed(2000, 1000), 500000u);
    EXPECT_EQ(meter.DisplayedSpeed(2001, 2500), 1998u);  // (2500 - 500) / 1.001 s
    // A new download counts from its own start.
    EXPECT_EQ(meter.DisplayedSpeed(4000, 100), 50u);
}

}  // namespace
