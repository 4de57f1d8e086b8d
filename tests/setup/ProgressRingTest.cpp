/*
 * Composes the download emblem at several percentages and checks which parts of its ring are shown
 * as reached. Compose lays an emblem over the background and mixes the one with the ring and the
 * one without, using the rectangles that Regions gives for that percentage. Most checks use three
 * plain colours, so a pixel tells its source; the last test loads the real skin images and
 * compares whole emblems at 0 and 100 percent. Sample points are given by their angle along the
 * ring, which fills clockwise from the bottom.
 */
#include "setup/PageGeometry.h"
#include "setup/ProgressRing.h"
#include "skin/BMData.h"
#include "tests/setup/SolidImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The three colours must differ from each other, since a sample is judged only by which of them it
// shows.
constexpr uint32_t kBackground = 0x00EEEEEE;
constexpr uint32_t kPlain = 0x00202020;   // emblem without ring
constexpr uint32_t kRinged = 0x00048FF1;  // emblem with its ring

struct Sample {
    int x, y;  // inside the emblem
    bool ringed;
};

// A point on the ring, `degrees` clockwise from 6 o'clock.
Sample OnRing(double degrees, bool ringed) {
    // The circle has its centre at (155, 156) and a radius of 140, and y grows downwards. So 0
    // degrees is (155, 296) at the bottom, 90 is the left side, 180 the top and 270 the right; 45
    // degrees gives (56, 254) after the fractions are cut off.
    double a = degrees * 3.14159265358979 / 180.0;
    return {static_cast<int>(155 - 140 * std::sin(a)), static_cast<int>(156 + 140 * std::cos(a)),
            ringed};
}

// One percent is 3.6 degrees. At 24 percent the ring reaches 86.4 degrees, so the sample at 89 is
// still plain; at 25 percent it reaches 90 and the same sample is ringed.
struct RingCase {
    int percent;
    // Samples may also be given as plain coordinates: (157, 310) is on the emblem's last line,
    // just right of the middle, and turns ringed only at 100 percent.
    std::vector<Sample> samples;
};

class ProgressRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(ProgressRingTest, QuartersShowTheReachedPartOfTheRing) {
    const RingCase& c = GetParam();
    PageGeometry g = PageGeometry::Make(622, 405);
    SolidImage background(622, 405, kBackground), plain(311, 311, kPlain),
        ringed(311, 311, kRinged);
    PixelFrame frame(622, 405, 0);
    ProgressRing::Compose(frame, c.percent, background.View(), plain.View(), ringed.View(),
                          g.emblem.x, g.emblem.y);
    EXPECT_EQ(frame.At(0, 0), kBackground);
    // Columns 155 and 467 are the direct neighbours of the emblem, which covers 156 to 466; both
    // must still show the background.
    EXPECT_EQ(frame.At(g.emblem.x - 1, g.emblem.y + 100), kBackground);
    EXPECT_EQ(frame.At(g.emblem.x + 311, g.emblem.y + 100), kBackground);
    for (const Sample& s : c.samples) {
        // Sample coordinates count from the emblem's corner, so its place in the frame is added.
        EXPECT_EQ(frame.At(g.emblem.x + s.x, g.emblem.y + s.y), s.ringed ? kRinged : kPlain)
            << c.percent << "% at (" << s.x << ", " << s.y << ")";
    }
}

// Quarter midpoints: lower left 45, upper left 135, upper right 225, lower right 315.
INSTANTIATE_TEST_SUITE_P(
    Percentages, ProgressRingTest,
    ::testing::Values(RingCase{0,
                               {OnRing(2, false), OnRing(45, false), OnRing(135, false),
                                OnRing(225, false), OnRing(315, false)}},
                      RingCase{24,
                               {OnRing(10, true), OnRing(45, true), OnRing(89, false),
                                OnRing(135, false), OnRing(225, false), OnRing(315, false)}},
                      RingCase{25,
                               {OnRing(45, true), OnRing(89, true), OnRing(135, false),
                                OnRing(225, false), OnRing(315, false)}},
                      RingCase{49,
                               {OnRing(45, true), OnRing(100, true), OnRing(135, true),
                                OnRing(179, false), OnRing(225, false), OnRing(315, false)}},
                      RingCase{50,
                               {OnRing(45, true), OnRing(135, true), OnRing(181, false),
                                OnRing(225, false), OnRing(315, false)}},
                      // 12 percent past 12 o'clock is 43.2 degrees into the upper right quarter.
                      RingCase{62,
                               {OnRing(45, true), OnRing(135, true), OnRing(200, true),
                                OnRing(250, false), OnRing(269, false), OnRing(315, false)}},
                      RingCase{75,
                               {OnRing(45, true), OnRing(135, true), OnRing(225, true),
                                OnRing(269, true), OnRing(315, false), OnRing(355, false)}},
                      RingCase{99,
                               {OnRing(45, true),
                                OnRing(135, true),
                                OnRing(225, true),
                                OnRing(315, true),
                                OnRing(350, true),
                                {157, 310, false}}},
                      RingCase{100,
                               {OnRing(45, true),
                                OnRing(135, true),
                                OnRing(225, true),
                                OnRing(315, true),
                                OnRing(359, true),
                                {157, 310, true}}}),
    [](const ::testing::TestParamInfo<RingCase>& info) {
        // Test names must be unique and made of letters and digits, so a percentage may occur only
        // once in the list.
        return "Percent" + std::to_string(info.param.percent);
    });

TEST(ProgressRingRegions, FollowTheQuarterFormulas) {
    // 62 percent: a = 13 x 2pi / 100, S = 113, K = 156 - 106 = 50.
    auto regions = ProgressRing::Regions(62);
    ASSERT_EQ(regions.size(), 2u);
    // Past the half, the region is what has not been reached yet and comes from the emblem without
    // the ring.
    EXPECT_FALSE(regions[0].fromRingEmblem);
    EXPECT_EQ(regions[0].x0, 262);
    EXPECT_EQ(regions[0].y0, 43);
    EXPECT_EQ(regions[0].x1, 310);
    EXPECT_EQ(regions[0].y1, 154);
    // The lower right quarter is wholly unreached at 62 percent and so gets a region of its own.
    EXPECT_EQ(regions[1].x0, 156);
    EXPECT_EQ(regions[1].y0, 155);
    // 24 percent: S = 155, K = 147: x 1..155, y 164..310 of the ringed emblem.
    regions = ProgressRing::Regions(24);
    ASSERT_EQ(regions.size(), 1u);
    // Below the half it is the other way round: the region is the reached part, taken from the
    // emblem with the ring.
    EXPECT_TRUE(regions[0].fromRingEmblem);
    EXPECT_EQ(regions[0].x0, 1);
    EXPECT_EQ(regions[0].y0, 164);
    EXPECT_EQ(regions[0].x1, 155);
    EXPECT_EQ(regions[0].y1, 310);
    // Nothing at 0 percent (an empty range) and nothing past 100.
    regions = ProgressRing::Regions(0);
    ASSERT_EQ(regions.size(), 1u);
    // Both ends of a range belong to it, as 310 is the last of 311 pixels, so only a start beyond
    // the end makes it empty. The caller still gets one region here, not an empty list.
    EXPECT_GT(regions[0].x0, regions[0].x1);
    EXPECT_TRUE(ProgressRing::Regions(100).empty());
    EXPECT_TRUE(ProgressRing::Regions(130).empty());
    // The base picture changes at 50: below it ringed parts are added to the plain emblem, from it
    // on plain parts are put back over the ringed one. That is why an empty list at 100 percent
    // means a full ring.
    EXPECT_FALSE(ProgressRing::StartsWithRing(49));
    EXPECT_TRUE(ProgressRing::StartsWithRing(50));
}

TEST(ProgressRingImages, EndsMatchTheSkinEmblems) {
    BMData background, plain, ringed;
    // Without the real images the comparison would mean nothing, so a failed load ends the test.
    ASSERT_EQ(background.Load(191), 1);
    ASSERT_EQ(plain.Load(190), 1);
    ASSERT_EQ(ringed.Load(183), 1);
    PageGeometry g = PageGeometry::Make(622, 405);
    PixelFrame frame(622, 405);
    // The frame is used twice without being cleared, so the second pass must overwrite all of the
    // first.
    for (int percent : {0, 100}) {
        ProgressRing::Compose(frame, percent, ViewOf(background), ViewOf(plain), ViewOf(ringed),
                              g.emblem.x, g.emblem.y);
        PixelView expected = ViewOf(percent == 0 ? plain : ringed);
        // Differences are counted and checked once, as a broken emblem could otherwise report up
        // to 311 x 311 = 96721 failures.
        int differing = 0;
        for (int y = 0; y < 311; ++y)
            for (int x = 0; x < 311; ++x)
                differing += frame.At(g.emblem.x + x, g.emblem.y + y) != expected.At(x, y);
        EXPECT_EQ(differing, 0) << percent;
        EXPECT_EQ(frame.At(5, 5), ViewOf(background).At(5, 5));
    }
}

}  // namespace
