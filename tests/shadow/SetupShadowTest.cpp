// The real setup, run as its own process on a desktop with a window manager and a
// compositor: its shadow window is mapped, 30 pixels around the setup window, and on
// the screen it darkens the desktop around the window while the window itself shows
// exactly as painted.
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "tests/support/DemoStage.h"
#include "tests/support/SetupRun.h"
#include "tests/support/XTool.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

constexpr int kWidth = 622, kHeight = 405, kShadowSize = 30;

struct Screen {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    bool Take() { return platform::GetScreenPixels(pixels, width, height); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

int Grey(uint32_t pixel) {
    return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}

// The demo build's own picture of its welcome page.
std::string WelcomeShot(const SetupRun& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run.Shots()))
        if (entry.path().string().find("-page0.png") != std::string::npos)
            return entry.path().string();
    return "";
}

TEST(SetupShadowTest, TheRealSetupWindowHasItsShadowOnACompositedDesktop) {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    if (!platform::PumpUntil(
            [] {
                BOOL on = FALSE;
                return DwmIsCompositionEnabled(&on) == S_OK && on;
            },
            10000))
        GTEST_SKIP() << "no compositor";
    DemoStage stage({"--size", "6M"});
    SetupRun run(stage, {});
    ASSERT_TRUE(run.Start());
    XWindow setup, shadow;
    ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kHeight, 30, &setup)) << run.Log();
    ASSERT_TRUE(
        WaitWindow(run.Pid(), kWidth + 2 * kShadowSize, kHeight + 2 * kShadowSize, 10, &shadow))
        << "the setup has no mapped shadow window\n"
        << run.Log();
    EXPECT_EQ(shadow.x, setup.x - kShadowSize);
    EXPECT_EQ(shadow.y, setup.y - kShadowSize);
    ASSERT_TRUE(run.WaitPageShot(0, 1, 10));

    // Along the middle of each edge: the desktop next to the window is darker than the
    // desktop beyond the shadow, the shadow's alpha fading outwards.
    const int midX = setup.x + kWidth / 2, midY = setup.y + kHeight / 2;
    struct Probe {
        const char* edge;
        int nearX, nearY, farX, farY;
    };
    const Probe probes[] = {
        {"left", setup.x - 2, midY, setup.x - kShadowSize - 10, midY},
        {"right", setup.x + kWidth + 1, midY, setup.x + kWidth + kShadowSize + 10, midY},
        {"top", midX, setup.y - 2, midX, setup.y - kShadowSize - 10},
        {"bottom", midX, setup.y + kHeight + 1, midX, setup.y + kHeight + kShadowSize + 10},
    };
    Screen screen;
    EXPECT_TRUE(WaitUntil(
        [&] {
            if (!screen.Take()) return false;
            for (const Probe& p : probes)
                if (Grey(screen.At(p.nearX, p.nearY)) + 4 > Grey(screen.At(p.farX, p.farY)))
                    return false;
            return true;
        },
        10))
        << "no shadow on the screen around the setup window";
    for (const Probe& p : probes) {
        EXPECT_LE(Grey(screen.At(p.nearX, p.nearY)) + 4, Grey(screen.At(p.farX, p.farY)))
            << p.edge << " edge";
    }

    // The window itself is not darkened: its left column shows as the page was painted.
    const std::string shot = WelcomeShot(run);
    cairo_surface_t* page = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS) << shot;
    const unsigned char* data = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    int darkened = 0;
    for (int y = 60; y < 300; ++y) {
        uint32_t painted = *reinterpret_cast<const uint32_t*>(data + y * stride) & 0xFFFFFF;
        if (screen.At(setup.x, setup.y + y) != painted) ++darkened;
    }
    cairo_surface_destroy(page);
    EXPECT_EQ(darkened, 0);
}

}  // namespace
