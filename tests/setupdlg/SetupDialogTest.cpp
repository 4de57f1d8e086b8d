// The setup window's controller on a real window: the countdown, the options panel,
// the licence box, keys that must do nothing, closing with and without the question,
// and presses dragged over and off a control.
#include "tests/setupdlg/SetupDialogFixture.h"

#include "lang/Language.h"

#include <string>

using namespace setupdlgtest;

namespace {

constexpr int kCloseX = kWidth - 13, kCloseY = 10;
constexpr int kCustomX = kWidth - 80, kCustomY = kHeight - 33;
constexpr int kInstallX = kWidth / 2, kInstallY = kHeight - 31;
constexpr int kAcceptX = 50, kAcceptY = kHeight + 18;
constexpr int kOutsideX = 300, kOutsideY = 200;

std::wstring CountdownText(HWND hwnd, SetupDlg& dialog) {
    std::wstring text;
    RunOnUi(hwnd, [&] { text = dialog.Controls().CountdownLine()->GetText(); });
    return text;
}

bool HasCloseRecord(const std::vector<std::string>& documents, const std::string& way) {
    for (const std::string& doc : documents)
        if (doc.find("\"close_way\":\"" + way + "\"") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(SetupDialogTest, CountdownStartsTheInstallationAtThe31stTick) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        // The test gives the ticks itself; a real tick that came first is counted.
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        const int left = dlg.Countdown();
        ASSERT_LE(left, SetupDlg::kCountdownSeconds);
        ASSERT_GE(left, 0);
        for (int tick = left; tick >= 0; --tick) {
            EXPECT_EQ(workerRuns.load(), 0) << "started before the last tick";
            EXPECT_EQ(dlg.Page(), 0);
            SendMessageW(hwnd, WM_TIMER, SetupDlg::kCountdownTimer, 0);
            if (tick == 30) {
                EXPECT_EQ(CountdownText(hwnd, dlg),
                          L"Installation will start automatically in 30 seconds.");
            }
        }
        EXPECT_EQ(CountdownText(hwnd, dlg), L"Installation will start automatically in 0 seconds.");
        EXPECT_TRUE(WaitFor([&] { return workerRuns.load() == 1; }));
        EXPECT_EQ(dlg.Page(), 1);
        EXPECT_TRUE(dlg.Flags().autoInstall.load());
        // A late tick finds the download page and starts nothing more.
        SendMessageW(hwnd, WM_TIMER, SetupDlg::kCountdownTimer, 0);
        EXPECT_EQ(dlg.Page(), 1);
    });
    EXPECT_EQ(workerRuns.load(), 1);
}

TEST_F(SetupDialogTest, CustomStopsTheCountdownForGoodAndMakesTheWindowTaller) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RECT before{};
        GetWindowRect(hwnd, &before);
        EXPECT_EQ(before.bottom - before.top, kHeight);
        SendClick(hwnd, kCustomX, kCustomY);
        EXPECT_EQ(WindowHeight(hwnd), kHeight + 175);
        EXPECT_TRUE(dlg.Controls().IsChecked("customToggle"));
        EXPECT_TRUE(IsWindowVisible(dlg.Controls().PathEdit()));
        EXPECT_TRUE(dlg.Controls().Find("licenseCheck")->IsVisible());
        const int frozen = dlg.Countdown();

        SendClick(hwnd, kCustomX, kCustomY);
        RECT after{};
        GetWindowRect(hwnd, &after);
        EXPECT_EQ(after.bottom - after.top, kHeight);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        EXPECT_FALSE(IsWindowVisible(dlg.Controls().PathEdit()));
        EXPECT_FALSE(dlg.Controls().Find("licenseCheck")->IsVisible());
        // Closing the panel does not start the countdown again: no tick arrives.
        Sleep(2500);
        EXPECT_EQ(dlg.Countdown(), frozen);
        EXPECT_EQ(dlg.Page(), 0);
    });
    EXPECT_EQ(workerRuns.load(), 0);
}

TEST_F(SetupDialogTest, AcceptEnablesTheInstallButton) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        SendClick(hwnd, kCustomX, kCustomY);
        auto* install = dlg.Controls().InstallButton();
        EXPECT_TRUE(dlg.Controls().IsChecked("licenseCheck"));
        EXPECT_TRUE(install->IsEnabled());

        SendClick(hwnd, kAcceptX, kAcceptY);
        EXPECT_FALSE(dlg.Controls().IsChecked("licenseCheck"));
        EXPECT_FALSE(install->IsEnabled());
        SendClick(hwnd, kInstallX, kInstallY);
        EXPECT_EQ(dlg.Page(), 0);

        SendClick(hwnd, kAcceptX, kAcceptY);
        EXPECT_TRUE(dlg.Controls().IsChecked("licenseCheck"));
        EXPECT_TRUE(install->IsEnabled());
    });
    EXPECT_EQ(workerRuns.load(), 0);
}

// Escape acts as the close button (asks first on the welcome page); Enter presses the
// install button.
TEST_F(SetupDialogTest, EscapeAsksToCloseAndEnterInstalls) {
    static std::atomic<int> pressed{0};
    static std::function<void()> escape, enter;
    pressed = 0;
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        escape = [hwnd] {
            platform::PressKey(hwnd, VK_ESCAPE);
            pressed = 1;
        };
        enter = [hwnd] {
            platform::PressKey(hwnd, VK_RETURN);
            pressed = 2;
        };
        // Posted: the question box opens, and the driver must still be free to answer.
        PostMessageW(hwnd, SetupDlg::kRunOnUiMessage, 0, reinterpret_cast<LPARAM>(&escape));
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr) << "Escape did not ask to close";
        AnswerBox(box, false);
        EXPECT_TRUE(WaitFor([] { return pressed.load() == 1; }));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_FALSE(dlg.Closing());
        EXPECT_EQ(dlg.Page(), 0);
        EXPECT_EQ(workerRuns.load(), 0);
        PostMessageW(hwnd, SetupDlg::kRunOnUiMessage, 0, reinterpret_cast<LPARAM>(&enter));
        EXPECT_TRUE(WaitFor([] { return pressed.load() == 2; }));
        EXPECT_TRUE(WaitFor([&] { return workerRuns.load() == 1; }));
        EXPECT_EQ(dlg.Page(), 1);
    });
    EXPECT_EQ(workerRuns.load(), 1);
}

TEST_F(SetupDialogTest, CloseOnTheWelcomePageAsksFirst) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        PostClick(hwnd, kCloseX, kCloseY);
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        AnswerBox(box, false);
        EXPECT_TRUE(WaitFor([] { return SkinMessageBox::LiveWindow() == nullptr; }));
        // The answer has been handled once the window answers again.
        RunOnUi(hwnd, [] {});
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_FALSE(dlg.Closing());
        EXPECT_EQ(dlg.Flags().CloseWay(), "");

        PostClick(hwnd, kCloseX, kCloseY);
        box = WaitForBox();
        ASSERT_NE(box, nullptr);
        AnswerBox(box, true);
        EXPECT_TRUE(WaitFor([&] { return dlg.Closing(); }));
        EXPECT_FALSE(IsWindowVisible(hwnd));
    });
    // The dialog ended only after the close record was sent.
    EXPECT_TRUE(HasCloseRecord(StatsDocuments(), "botton"));
    EXPECT_EQ(workerRuns.load(), 0);
}

class CloseWithoutQuestion : public SetupDialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseWithoutQuestion, EndsTheDialogAtOnce) {
    const int page = GetParam();
    std::atomic<bool> asked{false};
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RunOnUi(hwnd, [&] { dlg.SetPage(page); });
        PostClick(hwnd, kCloseX, kCloseY);
        EXPECT_TRUE(WaitFor([&] { return dlg.Closing() || SkinMessageBox::LiveWindow(); }));
        if (HWND box = SkinMessageBox::LiveWindow()) {
            asked = true;
            AnswerBox(box, true);
        }
        EXPECT_TRUE(WaitFor([&] { return dlg.Closing(); }));
    });
    EXPECT_FALSE(asked.load());
    EXPECT_TRUE(HasCloseRecord(StatsDocuments(), "botton"));
}

INSTANTIATE_TEST_SUITE_P(FinishAndRetry, CloseWithoutQuestion, ::testing::Values(2, 3));

TEST_F(SetupDialogTest, APressDraggedOffAControlDoesNotTriggerIt) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        KillTimer(hwnd, SetupDlg::kCountdownTimer);
        auto custom = [&] { return dlg.Controls().IsChecked("customToggle"); };
        // Held and moved within the control, released outside: nothing.
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(kCustomX, kCustomY));
        SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(kCustomX + 5, kCustomY + 2));
        SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(kOutsideX, kOutsideY));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(kOutsideX, kOutsideY));
        EXPECT_FALSE(custom());
        EXPECT_EQ(WindowHeight(hwnd), kHeight);

        // A move that reports no button while the press is still on counts as held.
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(kCustomX, kCustomY));
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(kCustomX + 5, kCustomY + 2));
        EXPECT_FALSE(custom()) << "a move triggered the control";
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(kOutsideX, kOutsideY));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(kOutsideX, kOutsideY));
        EXPECT_FALSE(custom());

        // Dragged off and back over it, the control is pressed again and the release
        // inside it triggers it.
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(kCustomX, kCustomY));
        SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(kOutsideX, kOutsideY));
        SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(kCustomX - 5, kCustomY));
        EXPECT_FALSE(custom());
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(kCustomX - 5, kCustomY));
        EXPECT_TRUE(custom());
        EXPECT_EQ(WindowHeight(hwnd), kHeight + 175);
    });
}

// An earlier run leaves the uninstall key behind without the flag: the boxes stay ticked.
TEST_F(SetupDialogTest, OptionsStayTickedOnASecondRun) {
    for (int run = 0; run < 2; ++run) {
        Run([&](HWND, WebsiteSmallDownloader& dlg) {
            EXPECT_TRUE(dlg.Controls().IsChecked("desktopShortcutCheck")) << "run " << run;
            EXPECT_TRUE(dlg.Controls().IsChecked("joinCheck")) << "run " << run;
        });
        dialog.reset();
    }
}
