// The setup window used with the keyboard alone, through real X key presses: Tab and
// Shift+Tab through every control in reading order, Space and Enter on each, the close
// question answered with keys, and the installation started with Enter.
#include "tests/setupdlg/SetupDialogFixture.h"

#include "tests/support/DesktopUserProcess.h"
#include "tests/support/PointerLock.h"
#include "tests/support/XTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

using namespace setupdlgtest;

namespace {

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

class KeyboardJourneyTest : public SetupDialogTest {
protected:
    KeyboardJourneyTest()
        : openerEnv("WIN32_STANDIN_URL_OPENER", home / "opener"),
          openedEnv("OPENED", home / "web/opened") {
        // Appends its first argument as one line to the file named by OPENED, so the log grows
        // with each page opened.
        testsupport::WriteFile(home / "opener", "#!/bin/sh\necho \"$1\" >> \"$OPENED\"\n");
        chmod((home / "opener").c_str(), 0755);
        // Elevated (root), pages open as the desktop user, who reaches the opener and
        // writes into "web".
        chmod(home.Path().c_str(), 0755);
        mkdir((home / "web").c_str(), 0777);
        // The umask trims the mode given to mkdir: with 022, 0777 becomes 0755 and the desktop
        // user could not write here. chmod isn't affected by it.
        chmod((home / "web").c_str(), 0777);
        // Without root both pointers stay null. The uid given to the process and the one in
        // PKEXEC_UID must be the same.
        if (geteuid() == 0) {
            shellUser = std::make_unique<testsupport::DesktopUserProcess>(65534);
            shellUid = std::make_unique<testsupport::ScopedEnv>("PKEXEC_UID", "65534");
        }
    }

    // How many web pages the window has asked to open.
    int PagesOpened() {
        // Counts the non-empty lines since the test began. The total is never reset, so the test
        // expects 1, 2 and then 4.
        std::istringstream lines(testsupport::ReadFile(home / "web/opened"));
        int n = 0;
        for (std::string line; std::getline(lines, line);) n += line.empty() ? 0 : 1;
        return n;
    }

    testsupport::ScopedEnv openerEnv, openedEnv;
    std::unique_ptr<testsupport::DesktopUserProcess> shellUser;
    std::unique_ptr<testsupport::ScopedEnv> shellUid;
};

TEST_F(KeyboardJourneyTest, TabSpaceAndEnterReachAndPressEveryControl) {
    testsupport::PointerLock pointer;
    if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        SetupControls& controls = dlg.Controls();
        // The path field has its own accessor, so its name is handled before the lookup in the
        // control lists.
        auto windowOf = [&](const char* name) {
            return std::string(name) == "pathEdit" ? controls.PathEdit()
                                                   : controls.Lists().WindowOf(controls.Find(name));
        };
        auto focusIs = [&](const char* name) {
            // The null check matters: if no window had the focus and the lookup also gave null,
            // the two would compare equal and the step would pass.
            return WaitFor([&] { return GetFocus() != nullptr && GetFocus() == windowOf(name); },
                           3000);
        };
        MoveWindow(hwnd, 0, 0, kWidth, kHeight, TRUE);
        testsupport::XWindow window;
        ASSERT_TRUE(testsupport::WaitWindow(getpid(), kWidth, kHeight, 10, &window));
        ASSERT_TRUE(testsupport::MovePointer(1200, 1000));
        auto keys = [&](const std::string& k) { ASSERT_TRUE(testsupport::KeysTo(window, k)); };

        EXPECT_TRUE(focusIs("installButton")) << "the first focus is not the install button";
        // The panel is closed: Tab wraps over the install button, Custom, minimise, close.
        keys("shift+Tab");
        EXPECT_TRUE(focusIs("closeButton"));
        keys("shift+Tab");
        EXPECT_TRUE(focusIs("minimizeButton"));
        // From minimise, three Tabs go to close, round to the install button, and on to Custom.
        keys("Tab Tab Tab");
        EXPECT_TRUE(focusIs("customToggle"));
        // Moving with the keyboard is the user's interaction: no automatic start.
        const int left = dlg.Countdown();
        Sleep(2200);
        EXPECT_EQ(dlg.Countdown(), left) << "the countdown went on after the user's keys";

        keys("space");
        ASSERT_TRUE(WaitFor([&] { return WindowHeight(hwnd) > kHeight; }, 5000))
            << "Space did not open the options";
        // The X window is looked up by its size, which has just changed, so it is fetched again
        // for the keys that follow.
        ASSERT_TRUE(testsupport::WaitWindow(getpid(), kWidth, WindowHeight(hwnd), 10, &window));

        keys("Tab");
        EXPECT_TRUE(focusIs("licenseCheck"));
        HWND licence = windowOf("licenseCheck");
        keys("space");
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(licence, BM_GETCHECK, 0, 0) == 0; }, 3000));
        EXPECT_FALSE(controls.InstallButton()->IsEnabled());
        // Ticks the licence again; unticked, it would leave the install button disabled for the
        // last step.
        keys("space");
        EXPECT_TRUE(WaitFor([&] { return SendMessageW(licence, BM_GETCHECK, 0, 0) == 1; }, 3000));
        EXPECT_TRUE(controls.InstallButton()->IsEnabled());

        keys("Tab");
        EXPECT_TRUE(focusIs("licenseLink"));
        keys("space");
        EXPECT_TRUE(WaitFor([&] { return PagesOpened() == 1; }, 5000)) << "Space on the link";
        keys("Return");
        EXPECT_TRUE(WaitFor([&] { return PagesOpened() == 2; }, 5000)) << "Enter on the link";

        keys("Tab");
        EXPECT_TRUE(focusIs("pathEdit"));
        keys("Tab");
        EXPECT_TRUE(focusIs("browseButton"));
        // No Tab is pressed between the rounds, so the second key also shows that the focus came
        // back to the button after the chooser closed.
        for (const char* key : {"space", "Return"}) {
            SCOPED_TRACE(key);
            keys(key);
            // The folder chooser opens over the window; Escape closes it again.
            testsupport::XWindow chooser;
            bool opened = WaitFor(
                [&] {
                    // Any visible window of this process other than the setup window counts as the
                    // chooser. The comma expression stores it and then returns true.
                    for (const auto& w : testsupport::VisibleWindows(getpid()))
                        if (w.id != window.id) return (chooser = w), true;
                    return false;
                },
                8000);
            EXPECT_TRUE(opened) << "no folder chooser";
            if (opened) {
                ASSERT_TRUE(testsupport::KeysTo(chooser, "Escape"));
            }
            // Waits until the setup window is the only one left, so the next key isn't pressed
            // while the chooser is still up.
            EXPECT_TRUE(
                WaitFor([&] { return testsupport::VisibleWindows(getpid()).size() == 1; }, 8000));
        }

        for (const char* name : {"desktopShortcutCheck", "startAfterCheck", "joinCheck"}) {
            SCOPED_TRACE(name);
            keys("Tab");
            EXPECT_TRUE(focusIs(name));
            HWND box = windowOf(name);
            // The starting tick is read, not assumed. If it is 1, the first Space must give 0 and
            // IsChecked false; the second Space brings back 1.
            const LRESULT before = SendMessageW(box, BM_GETCHECK, 0, 0);
            keys("space");
            EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) != before; }));
            EXPECT_EQ(controls.IsChecked(name), before == 0);
            keys("space");
            EXPECT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == before; }));
        }
        // Both flags must be set again after two flips each.
        EXPECT_TRUE(dlg.Flags().createDesktop.load());
        EXPECT_TRUE(dlg.Flags().addPlan.load());

        keys("Tab");
        EXPECT_TRUE(focusIs("programLink"));
        keys("space Return");
        // Two pages from the licence link plus one each for Space and Enter here make 4.
        EXPECT_TRUE(WaitFor([&] { return PagesOpened() == 4; }, 5000));

        keys("Tab");
        EXPECT_TRUE(focusIs("minimizeButton"));
        // Without a window manager nothing iconifies the window; the window stays usable.
        keys("space");
        ShowWindow(hwnd, SW_RESTORE);

        keys("Tab");
        EXPECT_TRUE(focusIs("closeButton"));
        // The question starts on its safe answer: Enter says "No", Escape too.
        for (const char* answer : {"Return", "Escape"}) {
            SCOPED_TRACE(answer);
            // Opens the question with the key that isn't tried as "No" in the first round: Space
            // then Enter, and afterwards Enter then Escape. The close button is thus pressed with
            // both keys, and must have the focus again after the first answer.
            keys(std::string(answer) == "Return" ? "space" : "Return");
            HWND box = WaitForBox();
            ASSERT_NE(box, nullptr) << "no question";
            testsupport::XWindow question;
            ASSERT_TRUE(testsupport::WaitWindow(getpid(), kBoxWidth, kBoxHeight, 10, &question));
            ASSERT_TRUE(testsupport::KeysTo(question, answer));
            // The old box has to be gone before the next round, or WaitForBox could pick it up
            // again.
            EXPECT_TRUE(WaitFor([] { return SkinMessageBox::LiveWindow() == nullptr; }));
            EXPECT_FALSE(dlg.Closing());
            EXPECT_TRUE(IsWindowVisible(hwnd));
        }

        keys("Tab");
        EXPECT_TRUE(focusIs("installButton")) << "Tab does not wrap around";
        keys("Return");
        EXPECT_TRUE(WaitFor([&] { return workerRuns.load() == 1; }, 5000))
            << "Enter did not install";
        // False because the user started it; the countdown's own start sets this flag.
        EXPECT_FALSE(dlg.Flags().autoInstall.load());
        EXPECT_EQ(dlg.Page(), 1);
    });
    // Checked again after Run has returned, so a second start while the window was closing would
    // show.
    EXPECT_EQ(workerRuns.load(), 1);
}

}  // namespace
