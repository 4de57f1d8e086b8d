/*
 * Drives the installation page's animation with made-up tick counts and progress values, so that
 * no test waits for real time. Ripple rings spread from a centre, and their ages are turned into a
 * table of greys by distance, from which a frame is filled. A disc showing the finish picture
 * grows over that frame as the installation proceeds, using the distances the ripple holds. The
 * last tests put these together with the emblems and switch between stages.
 */
#include "setup/InstallAnimation.h"
#include "setup/PageGeometry.h"
#include "setup/RevealDisc.h"
#include "setup/RippleAnimation.h"
#include "tests/setup/SolidImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PageGeometryTest, DesignSizeGivesTheFixedPlaces) {
    PageGeometry g = PageGeometry::Make(622, 405);
    EXPECT_EQ(g.centre.x, 311);
    EXPECT_EQ(g.centre.y, 355);
    EXPECT_EQ(g.emblem.x, 156);
    EXPECT_EQ(g.emblem.y, 24);
    // Both radii are whole parts of distances from the centre (311, 355): to the window's corner
    // (0, 0) it is 471.96, to the emblem's corner (156, 24) it is 365.49.
    EXPECT_EQ(g.fullRadius, 471);
    EXPECT_EQ(g.emblemRadius, 365);
}

struct RingAgeCase {
    DWORD age;
    int radius;
    double weight;
};

TEST(RippleRingTest, RadiusAndWeightByAge) {
    // The radius grows by 0.178 per millisecond, cut to a whole number: 700 gives 124.6, so 124.
    // The weight stays at 0.05 up to 3000 and then falls evenly to nothing at 5000, so 4000 gives
    // half of it, 0.025.
    const RingAgeCase cases[] = {
        {0, 0, 0.05},          {700, 124, 0.05},   {1000, 178, 0.05},     {3000, 534, 0.05},
        {3001, 534, 0.049975}, {4000, 712, 0.025}, {4999, 889, 0.000025},
    };
    for (const RingAgeCase& c : cases) {
        EXPECT_EQ(RippleAnimation::RingRadius(c.age), c.radius) << c.age;
        EXPECT_NEAR(RippleAnimation::RingWeight(c.age), c.weight, 1e-12) << c.age;
    }
}

TEST(RippleRingTest, RingsStartEvery700MsAndExpireAfter5000) {
    RippleAnimation ripple(64, 48, {32, 40});
    const DWORD t0 = 0xFFFFF000u;  // the tick count wraps during this test
    // The first call starts a ring at once, whatever the tick count is.
    ripple.Advance(t0);
    ASSERT_EQ(ripple.Rings().size(), 1u);
    ripple.Advance(t0 + 699);
    EXPECT_EQ(ripple.Rings().size(), 1u);
    ripple.Advance(t0 + 700);
    ASSERT_EQ(ripple.Rings().size(), 2u);
    // Rings are kept oldest first: the front one is 700 ms old here and the back one has just
    // started.
    EXPECT_EQ(ripple.Rings().front().radius, 124);
    EXPECT_EQ(ripple.Rings().back().radius, 0);
    // The loop must end on inequality: after the wrap at t0 + 4096 the end value is smaller than
    // t0, and a "less than" test would never let it start.
    for (DWORD t = t0 + 700; t != t0 + 5000; t += 1) ripple.Advance(t);
    EXPECT_EQ(ripple.Rings().front().start, t0);
    EXPECT_EQ(ripple.Rings().front().radius, 889);
    EXPECT_NEAR(ripple.Rings().front().weight, 0.000025, 1e-12);
    // At an age of exactly 5000 the ring is gone, so the second one moves to the front.
    ripple.Advance(t0 + 5000);
    EXPECT_EQ(ripple.Rings().front().start, t0 + 700);
    // A long pause expires every ring in one frame and starts a new one.
    ripple.Advance(t0 + 60000);
    ASSERT_EQ(ripple.Rings().size(), 1u);
    EXPECT_EQ(ripple.Rings().front().start, t0 + 60000);
}

TEST(RippleRingTest, ColourTableDarkensInsideEachDisc) {
    RippleAnimation ripple(622, 405, {311, 355});
    ripple.Advance(1000);
    ripple.Advance(1700);  // rings of radius 124 and 0
    // The table is indexed by the whole distance from the centre and holds one grey for each.
    const auto& table = ripple.ColourTable();
    // Oldest ring: 255 x 0.95 + 153 x 0.05 = 249.9 -> 249 over [0, 124); the newer
    // ring (radius 0) sets [0, 124) to 249 x 0.95 + 7.65 = 244.2 -> 244; the closing
    // layer over [0, 0) sets nothing.
    EXPECT_EQ(table[0], 0xF4F4F4u);
    EXPECT_EQ(table[123], 0xF4F4F4u);
    EXPECT_EQ(table[124], 0xFFFFFFu);
    EXPECT_EQ(table[1023], 0xFFFFFFu);
    // The ages are now 800 and 100, giving 142.4 and 17.8 before the fractions are cut. Each
    // ring's end is exclusive, so entry 141 is darkened and entry 142 is not.
    ripple.Advance(1800);  // radii 142 and 17
    EXPECT_EQ(table[142], 0xFFFFFFu);
    EXPECT_EQ(table[141], 0xF4F4F4u);
    EXPECT_EQ(table[17], 0xF4F4F4u);
    // The closing layer: 244 x 0.95 + 7.65 = 239.45 -> 239 inside the newest ring.
    EXPECT_EQ(table[16], 0xEFEFEFu);
    EXPECT_EQ(table[0], 0xEFEFEFu);
    PixelFrame frame(622, 405);
    ripple.Compose(frame);
    // The three pixels are at distances 0, 100 and about 472 from the centre: inside the newest
    // ring, between both rings, and outside them.
    EXPECT_EQ(frame.At(311, 355), 0xEFEFEFu);
    EXPECT_EQ(frame.At(311 + 100, 355), 0xF4F4F4u);
    EXPECT_EQ(frame.At(0, 0), 0xFFFFFFu);
}

TEST(RevealDiscTest, TargetFollowsTheInstallationProgress) {
    // Progress runs from 0 to 1000 and the target from 15 to the full radius. Half way it is 15 +
    // 456 / 2 = 243.
    EXPECT_EQ(RevealDisc::TargetRadius(471, 0), 15);
    EXPECT_EQ(RevealDisc::TargetRadius(471, 500), 243);
    EXPECT_EQ(RevealDisc::TargetRadius(471, 999), 470);
    EXPECT_EQ(RevealDisc::TargetRadius(471, 1000), 471);
    RevealDisc disc(471);
    // The disc grows by one pixel a call however far the target is, so a jump in progress still
    // looks smooth.
    EXPECT_EQ(disc.Advance(500), 1);
    EXPECT_EQ(disc.Advance(500), 2);
    for (int i = 0; i < 400; ++i) disc.Advance(500);
    EXPECT_EQ(disc.Radius(), 243);
    // Shrinking is not gradual: one call takes the radius from 243 down to 15.
    disc.Advance(0);
    EXPECT_EQ(disc.Radius(), 15);
}

TEST(RevealDiscTest, DiscShowsTheFinishPictureWithASoftEdge) {
    const POINT c{311, 355};
    // Serves only for its table of distances, so it is not advanced.
    RippleAnimation ripple(622, 405, c);
    SolidImage finish(622, 405, 0x000000C8);
    PixelFrame frame(622, 405, 0x00000064);
    RevealDisc disc(471);
    // Ten calls give a radius of 10. Pixels up to distance 9 show the picture, those from 10 on
    // keep the frame, and those between are mixed.
    for (int i = 0; i < 10; ++i) disc.Advance(1000);
    disc.Apply(frame, ripple.Distances(), c, finish.View());
    EXPECT_EQ(frame.At(311, 355), 0xC8u);
    EXPECT_EQ(frame.At(311 + 8, 355), 0xC8u);
    EXPECT_EQ(frame.At(311 + 10, 355), 0x64u);
    // Distance sqrt(81 + 16) = 9.849: 100 x 0.849 + 200 x 0.151 = 115.1 -> 115.
    double f = std::sqrt(97.0) - 9;
    EXPECT_EQ(frame.At(311 + 9, 355 - 4), static_cast<uint32_t>(100 * f + 200 * (1 - f)));
}

class InstallAnimationTest : public ::testing::Test {
protected:
    // The order of these members matters: the views point into the pictures' pixels and the
    // animation is built from the views and g, so each must be declared after what it uses.
    PageGeometry g = PageGeometry::Make(622, 405);
    SolidImage plainBackground{622, 405, 0x00FEFEFE}, finishBackground{622, 405, 0x000080F0},
        emblem{311, 311, 0x00112233}, frameEmblem{311, 311, 0x00445566},
        closingEmblem{311, 311, 0x00778899};
    InstallImages images{plainBackground.View(), finishBackground.View(), emblem.View(),
                         frameEmblem.View(), closingEmblem.View()};
    InstallAnimation animation{g, images};
    PixelFrame frame{622, 405};
};

TEST_F(InstallAnimationTest, EmblemGoesOnceTheDiscReachesTheEmblemRadius) {
    DWORD now = 5000;
    // One call adds one pixel, so 364 calls stop just short of the emblem radius of 365.
    for (int i = 0; i < 364; ++i) animation.ComposeRipple(now += 10, 1000, frame);
    ASSERT_EQ(animation.Reveal().Radius(), 364);
    EXPECT_EQ(frame.At(g.emblem.x, g.emblem.y), 0x00445566u);
    EXPECT_EQ(frame.At(g.centre.x, g.centre.y), 0x000080F0u);
    animation.ComposeRipple(now += 10, 1000, frame);
    ASSERT_EQ(animation.Reveal().Radius(), 365);
    uint32_t ripple = frame.At(g.emblem.x, g.emblem.y);
    EXPECT_NE(ripple, 0x00445566u);
    // Equal low bytes are enough to tell it apart: the emblem's are 0x66 and 0x55, the finish
    // picture's 0xF0 and 0x80.
    EXPECT_EQ(ripple & 0xFF, (ripple >> 8) & 0xFF);  // a grey of the ripple
}

TEST_F(InstallAnimationTest, StagesSelectTheirFrames) {
    auto action = animation.ComposeFrame(4, 100, 0, frame);
    EXPECT_TRUE(action.showDownloadPage);
    EXPECT_EQ(action.pauseMs, 300u);
    EXPECT_TRUE(action.resetProgress);
    EXPECT_EQ(frame.At(0, 0), 0x00FEFEFEu);
    EXPECT_EQ(frame.At(g.emblem.x, g.emblem.y), 0x00112233u);

    action = animation.ComposeFrame(1, 200, 500, frame);
    EXPECT_FALSE(action.showDownloadPage);
    EXPECT_EQ(action.pauseMs, 0u);
    // A radius of 1 after the first ripple frame shows that stage 4 left the disc unopened.
    EXPECT_EQ(animation.Reveal().Radius(), 1);

    animation.ComposeFrame(3, 300, 1000, frame);
    EXPECT_EQ(frame.At(0, 0), InstallAnimation::kClosingColour);
    // The closing emblem is drawn only from its column 50 on; the columns before it keep the
    // closing colour.
    EXPECT_EQ(frame.At(g.emblem.x + 49, g.emblem.y), InstallAnimation::kClosingColour);
    EXPECT_EQ(frame.At(g.emblem.x + 50, g.emblem.y), 0x00778899u);

    // Stages outside the handled ones fall back to the download page, and the disc is back at 0
    // although the progress passed in is complete.
    for (int stage : {0, -1, 5}) {
        action = animation.ComposeFrame(stage, 400, 1000, frame);
        EXPECT_TRUE(action.showDownloadPage);
        EXPECT_EQ(frame.At(0, 0), 0x00FFFFFFu);
        EXPECT_EQ(frame.At(g.emblem.x, g.emblem.y), 0x00445566u);
        EXPECT_EQ(animation.Reveal().Radius(), 0);
    }
}

}  // namespace
