// What the real setup window shows, read from its back buffer: the images of the
// option boxes and of "Custom" and how they change with clicks, the disabled install
// button, and the finish page's images over its background.
#include "tests/setupdlg/SetupDialogFixture.h"
#include "tests/setupdlg/WindowPixels.h"

#include "skin/SkinBitmap.h"

using namespace setupdlgtest;

namespace {

constexpr int kCustomX = kWidth - 80, kCustomY = kHeight - 33;
constexpr int kAwayX = 300, kAwayY = 200;  // over the emblem, no control
// "Custom"'s arrow at the right end of its rectangle (w - 148, h - 46, w - 13, h - 20).
constexpr int kArrowX = kWidth - 27, kArrowY = kHeight - 37;
// The option boxes start at x 44; their images sit at the left, centred in the 20
// pixels of the row.
constexpr int kBoxX = 44, kBoxImageDrop = 3;

void MoveAway(HWND hwnd) { SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(kAwayX, kAwayY)); }

bool WindowShows(HWND hwnd, int imageId, int x, int y) {
    const Pixels image = Pixels::OfImage(imageId);
    return WaitFor([&] { return Pixels::Of(hwnd).Shows(image, x, y); }, 3000);
}

// Other programs on the same display may send the window a pointer leave at any time (a
// window mapped or a pointer moved by another test); a pointer that stays over a control
// keeps moving there as far as the window knows, so the hover image comes back.
bool WindowShowsHovered(HWND hwnd, int imageId, int x, int y, int pointerX, int pointerY) {
    const Pixels image = Pixels::OfImage(imageId);
    int polls = 0;
    return WaitFor(
        [&] {
            if (polls++ % 20 == 0) SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(pointerX, pointerY));
            return Pixels::Of(hwnd).Shows(image, x, y);
        },
        3000);
}

int CheckImage(bool checked, bool hover) {
    if (checked) return hover ? skin::kCheckedHover : skin::kCheckedNormal;
    return hover ? skin::kCheckHover : skin::kCheckNormal;
}

}  // namespace

TEST_F(SetupDialogTest, OptionBoxesAndCustomShowTheirImagesAndChangeWhenClicked) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        EXPECT_TRUE(WindowShows(hwnd, skin::kArrowClosedNormal, kArrowX, kArrowY));
        SendClick(hwnd, kCustomX, kCustomY);
        ASSERT_EQ(WindowHeight(hwnd), kHeight + 175);
        EXPECT_TRUE(
            WindowShowsHovered(hwnd, skin::kArrowOpenHover, kArrowX, kArrowY, kCustomX, kCustomY));
        MoveAway(hwnd);
        EXPECT_TRUE(WindowShows(hwnd, skin::kArrowOpenNormal, kArrowX, kArrowY));

        struct Box {
            const char* name;
            int top;
        } boxes[] = {{"licenseCheck", kHeight + 8},
                     {"desktopShortcutCheck", kHeight + 79},
                     {"startAfterCheck", kHeight + 109},
                     {"joinCheck", kHeight + 139}};
        for (const Box& box : boxes) {
            SCOPED_TRACE(box.name);
            const int imageY = box.top + kBoxImageDrop;
            for (int click = 0; click < 2; ++click) {
                const bool checked = dlg.Controls().IsChecked(box.name);
                EXPECT_TRUE(WindowShows(hwnd, CheckImage(checked, false), kBoxX, imageY));
                SendClick(hwnd, kBoxX + 6, box.top + 10);
                ASSERT_NE(dlg.Controls().IsChecked(box.name), checked);
                EXPECT_TRUE(WindowShowsHovered(hwnd, CheckImage(!checked, true), kBoxX, imageY,
                                               kBoxX + 6, box.top + 10));
                MoveAway(hwnd);
                EXPECT_TRUE(WindowShows(hwnd, CheckImage(!checked, false), kBoxX, imageY));
            }
        }

        SendClick(hwnd, kCustomX, kCustomY);
        EXPECT_EQ(WindowHeight(hwnd), kHeight);
        EXPECT_TRUE(WindowShowsHovered(hwnd, skin::kArrowClosedHover, kArrowX, kArrowY, kCustomX,
                                       kCustomY));
        MoveAway(hwnd);
        EXPECT_TRUE(WindowShows(hwnd, skin::kArrowClosedNormal, kArrowX, kArrowY));
    });
}

TEST_F(SetupDialogTest, TheDisabledInstallButtonIsALightGreyPlateWithReadableText) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        const RECT button = dlg.Controls().InstallButton()->GetRect()->rect;
        const int fillX = button.left + 6, fillY = button.top + 4;  // inside the 2-pixel border
        auto grey = [](uint32_t c) { return Red(c) == Green(c) && Green(c) == Blue(c); };

        // Enabled, the button is the product's orange on its light fill.
        ASSERT_TRUE(WaitFor([&] { return !grey(Pixels::Of(hwnd).At(fillX, fillY)); }, 3000));
        SendClick(hwnd, kCustomX, kCustomY);
        SendClick(hwnd, kBoxX + 6, kHeight + 18);  // untick "Accept"
        ASSERT_FALSE(dlg.Controls().InstallButton()->IsEnabled());
        MoveAway(hwnd);

        Pixels shot;
        EXPECT_TRUE(WaitFor(
            [&] {
                shot = Pixels::Of(hwnd);
                return shot.Has(fillX, fillY) && grey(shot.At(fillX, fillY));
            },
            3000));
        const uint32_t fill = shot.At(fillX, fillY);
        const uint32_t border = shot.At(button.left, button.top);
        EXPECT_GE(Red(fill), 230) << std::hex << fill;
        EXPECT_TRUE(grey(border)) << std::hex << border;
        EXPECT_LT(Red(border), Red(fill));
        // No colour anywhere on the button, and its text stands out from the fill.
        EXPECT_EQ(shot.Count(button,
                             [](int r, int g, int b) {
                                 return std::max({r, g, b}) - std::min({r, g, b}) > 8;
                             }),
                  0);
        EXPECT_GT(shot.Count(button, [&](int r, int, int) { return r <= Red(fill) - 70; }), 40);
    });
}

TEST_F(SetupDialogTest, TheFinishPageImagesBlendIntoItsBackground) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        // Through the download page, as an installation goes (it hides the caption line).
        RunOnUi(hwnd, [&] {
            dlg.SetPage(1);
            dlg.SetPage(2);
        });
        const Pixels background = Pixels::OfImage(skin::kFinishBackground);
        ASSERT_EQ(background.width, kWidth);
        // A point of the background that no control covers shows the finish page.
        Pixels shot;
        ASSERT_TRUE(WaitFor(
            [&] {
                shot = Pixels::Of(hwnd);
                return shot.Has(40, 200) && shot.At(40, 200) == background.At(40, 200);
            },
            3000));

        // The logo on colour (197 by 44) at the top-left corner, the close and minimise
        // buttons (17 by 21) at the top right: the outer two pixels of each image are
        // background only, and must match what the background shows there.
        struct Area {
            const char* name;
            RECT rect;
        } areas[] = {{"logo", {0, 0, 197, 44}},
                     {"close", {kWidth - 22, 0, kWidth - 5, 21}},
                     {"minimise", {kWidth - 42, 0, kWidth - 25, 21}}};
        for (const Area& area : areas) {
            SCOPED_TRACE(area.name);
            const RECT& r = area.rect;
            int worst = 0, checked = 0;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    bool edge =
                        x < r.left + 2 || x >= r.right - 2 || y < r.top + 2 || y >= r.bottom - 2;
                    if (!edge) continue;
                    worst = std::max(worst, Distance(shot.At(x, y), background.At(x, y)));
                    ++checked;
                }
            }
            EXPECT_GT(checked, 0);
            EXPECT_LE(worst, 3);
        }
    });
}
