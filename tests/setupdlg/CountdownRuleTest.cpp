// One countdown rule on the real window, through real X input: the closing question
// pauses the automatic start whichever way it opened, "No" lets it go on from where it
// stopped, and no installation starts behind the question.
#include "tests/setupdlg/SetupDialogFixture.h"

#include "tests/support/PointerLock.h"
#include "tests/support/XTool.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace setupdlgtest;

namespace {

// Brings the countdown to its last second, opens the closing question by the route the WayCase
// names, and waits longer than that second. OpenQuestion is the only part that differs between
// routes. After "No", the real timer has to finish the count and start the worker once;
// dlg.Countdown() and the fixture's workerRuns are the evidence throughout.
enum class Way { CloseButton, Escape, AltF4, WindowManager, CloseMessage };

struct WayCase {
    const char* name;
    Way way;
};

void PrintTo(const WayCase& c, std::ostream* out) { *out << c.name; }

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

class CountdownRuleTest : public SetupDialogTest, public ::testing::WithParamInterface<WayCase> {
protected:
    // The result says only that the input was sent. Whether a question appeared is for the caller
    // to find out with WaitForBox.
    static bool OpenQuestion(Way way, HWND hwnd, const testsupport::XWindow& window) {
        switch (way) {
            case Way::CloseButton:
                return testsupport::Click(window, kWidth - 13, 10);
            case Way::Escape:
                return testsupport::KeysTo(window, "Escape");
            case Way::AltF4:
                return testsupport::KeysTo(window, "alt+F4");
            case Way::WindowManager:
                return testsupport::CloseAsWindowManager(window);
            case Way::CloseMessage:
                return PostMessageW(hwnd, WM_CLOSE, 0, 0) != FALSE;
        }
        // Reached only by a value outside the enumerators; the caller's ASSERT_TRUE then fails.
        return false;
    }
};

TEST_P(CountdownRuleTest, TheQuestionPausesTheCountdownAndNoGoesOnFromThere) {
    testsupport::PointerLock pointer;
    // Has to stand outside the lambda given to Run, because GTEST_SKIP returns only from the
    // function it is in.
    if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        MoveWindow(hwnd, 0, 0, kWidth, kHeight, TRUE);
        testsupport::XWindow window;
        ASSERT_TRUE(testsupport::WaitWindow(getpid(), kWidth, kHeight, 10, &window));
        ASSERT_TRUE(testsupport::MovePointer(1200, 1000));
        // One second left on the real timer: a countdown that ran on behind the question
        // would start the installation while it is open.
        RunOnUi(hwnd, [&] {
            // The real timer stops first so that no tick of its own slips in. Each sent tick is
            // handled before the count is read again, so the loop ends at 1, and the new timer
            // then allows a full second to open the question.
            KillTimer(hwnd, SetupDlg::kCountdownTimer);
            while (dlg.Countdown() > 1) SendMessageW(hwnd, WM_TIMER, SetupDlg::kCountdownTimer, 0);
            SetTimer(hwnd, SetupDlg::kCountdownTimer, 1000, nullptr);
        });
        ASSERT_TRUE(OpenQuestion(GetParam().way, hwnd, window));
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr) << "no question";
        const int asked = dlg.Countdown();
        // Spans two timer periods; with 1 left, an unpaused count would reach 0 within the first.
        Sleep(2500);
        EXPECT_EQ(dlg.Countdown(), asked) << "the countdown ran on behind the question";
        EXPECT_EQ(workerRuns.load(), 0) << "the installation started behind the question";
        EXPECT_EQ(dlg.Page(), 0);
        AnswerBox(box, false);
        // With asked at 1, this waits for 0: the count resumes and doesn't restart from its full
        // length.
        EXPECT_TRUE(WaitFor([&] { return dlg.Countdown() == asked - 1; }, 5000))
            << "left " << dlg.Countdown() << " after " << asked;
        EXPECT_TRUE(WaitFor([&] { return workerRuns.load() == 1; }, 5000))
            << "the countdown did not go on to its end";
        // Marks a start made by the countdown; a start with the Enter key leaves this flag false.
        EXPECT_TRUE(dlg.Flags().autoInstall.load());
        EXPECT_FALSE(dlg.Closing());
    });
    EXPECT_EQ(workerRuns.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CountdownRuleTest,
                         ::testing::Values(WayCase{"CloseButton", Way::CloseButton},
                                           WayCase{"Escape", Way::Escape},
                                           WayCase{"AltF4", Way::AltF4},
                                           WayCase{"WindowManager", Way::WindowManager},
                                           WayCase{"CloseMessage", Way::CloseMessage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
