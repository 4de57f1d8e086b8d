// The real pointer (xdotool) over the real setup window: a control's hover look ends
// when the pointer jumps out of the window with no move in between, and a press that
// is dragged out of the window and back still works.
#include "tests/setupdlg/SetupDialogFixture.h"
#include "tests/setupdlg/WindowPixels.h"

#include "tests/support/PointerLock.h"
#include "tests/support/XTool.h"

#include <cstdlib>

using namespace setupdlgtest;

namespace {

// The window goes to the screen's top-left corner, away from centred windows of tests
// that may share the display; the pointer waits far from both.
constexpr int kFarX = 1200, kFarY = 1000;

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool MoveToCorner(HWND hwnd) {
    MoveWindow(hwnd, 0, 0, kWidth, kHeight, TRUE);
    return WaitFor([&] {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r.left == 0 && r.top == 0;
    });
}

bool IsPink(int r, int g, int b) { return r > 150 && g < 90 && b > 90; }
bool IsBlue(int r, int g, int b) { return r < 90 && b > 140 && b - g > 60; }

}  // namespace

TEST_F(SetupDialogTest, HoverEndsWhenThePointerJumpsOutOfTheWindow) {
    testsupport::PointerLock pointer;
    if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        ASSERT_TRUE(testsupport::MovePointer(kFarX, kFarY));
        // The finish page's text button ("Start Clipvane") turns pink under the pointer.
        RunOnUi(hwnd, [&] {
            dlg.SetProgress(1, 0);
            dlg.SetPage(2);
        });
        ASSERT_TRUE(MoveToCorner(hwnd));
        const RECT button = dlg.Controls().InstallButton()->GetRect()->rect;
        ASSERT_TRUE(dlg.Controls().InstallButton()->IsVisible());
        auto count = [&](bool (*colour)(int, int, int)) {
            return Pixels::Of(hwnd).Count(button, colour);
        };
        ASSERT_TRUE(WaitFor([&] { return count(IsBlue) > 40; }, 3000));

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(testsupport::MovePointer((button.left + button.right) / 2,
                                                 (button.top + button.bottom) / 2));
            EXPECT_TRUE(WaitFor([&] { return count(IsPink) > 40; }, 3000)) << "no hover look";
            ASSERT_TRUE(testsupport::MovePointer(kFarX, kFarY));
            EXPECT_TRUE(WaitFor([&] { return count(IsPink) == 0 && count(IsBlue) > 40; }, 3000))
                << "the hover look stayed after the pointer left";
        }
    });
}

TEST_F(SetupDialogTest, APressDraggedOutOfTheWindowAndBackStillClicks) {
    testsupport::PointerLock pointer;
    if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        ASSERT_TRUE(testsupport::MovePointer(kFarX, kFarY));
        ASSERT_TRUE(MoveToCorner(hwnd));
        const std::string custom = std::to_string(kWidth - 80) + " " + std::to_string(kHeight - 33);
        const std::string far = std::to_string(kFarX) + " " + std::to_string(kFarY);
        // Out and back with the button held, released over "Custom": it opens the panel.
        ASSERT_EQ(std::system(("xdotool mousemove " + custom +
                               " sleep 0.15 mousedown 1 sleep 0.1 "
                               "mousemove " +
                               far + " sleep 0.15 mousemove " + custom +
                               " sleep 0.15 mouseup 1 sleep 0.1 mousemove " + far + " sleep 0.15")
                                  .c_str()),
                  0);
        EXPECT_TRUE(WaitFor([&] { return dlg.Controls().IsChecked("customToggle"); }, 3000));
        EXPECT_TRUE(WaitFor([&] { return WindowHeight(hwnd) == kHeight + 175; }, 3000));
        // Released outside the window after leaving it: nothing.
        ASSERT_EQ(std::system(("xdotool mousemove " + custom +
                               " sleep 0.15 mousedown 1 sleep 0.1 "
                               "mousemove " +
                               far + " sleep 0.15 mouseup 1 sleep 0.2")
                                  .c_str()),
                  0);
        EXPECT_TRUE(dlg.Controls().IsChecked("customToggle"));
        EXPECT_EQ(WindowHeight(hwnd), kHeight + 175);
    });
}
