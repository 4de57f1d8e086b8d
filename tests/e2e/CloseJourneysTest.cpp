// Closing the real setup executable (demo build) while something is going on: during the
// download, with the question left open past the countdown's end, and while the download
// ends under the question. Once the user has confirmed, the setup shows and starts nothing
// more, sends one close record and ends within the close report's bound.
#include "setup/SetupDlg.h"
#include "stats/StatsReporter.h"
#include "tests/e2e/JourneyFixture.h"

#include <chrono>
#include <thread>

namespace e2etest {
namespace {

// How long the setup may take to end once the user confirmed closing, with a statistics
// server that answers at once: the close record waits for a running cookie step, is
// accepted at its first attempt, and the window looks for it once a second; the rest is
// room for a loaded machine.
constexpr int kCloseBoundSeconds =
    StatsReporter::kCookieWaitChecks * StatsReporter::kCookieWaitPauseMs / 1000 + 15;

using Clock = std::chrono::steady_clock;

class CloseJourneyTest : public JourneyTest {
protected:
    // Confirms the open question and waits for the run's end within the close bound.
    void ConfirmAndExpectGone(SetupRun& run, const XWindow& box) {
        ASSERT_TRUE(Click(box, kBoxYes.x, kBoxYes.y));
        ExpectEnds(run, kCloseBoundSeconds);
    }
};

// Closed mid-download: one close record "donwload_cancel" (the record's own spelling), the
// process gone within the bound, and the partial file left in Downloads for a later run.
TEST_F(CloseJourneyTest, ClosedDuringTheDownloadLeavesThePartialFile) {
    DemoStage stage({"--size", "20M", "--seconds", "60"});
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(run.WaitPageShot(1, 1, kWindowSeconds)) << "the download page";
    std::string partial;
    ASSERT_TRUE(WaitUntil([&] { return LargestAllocation(run.Downloads(), &partial) >= 256 << 10; },
                          kRunSeconds))
        << run.Log();
    XWindow box;
    AskToClose(run, window, &box);
    ConfirmAndExpectGone(run, box);
    EXPECT_TRUE(run.NothingLeft(15)) << "processes of the run are left behind";

    std::vector<StatsRecord> close = CloseRecords(stage);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].installStatus, "donwload_cancel");
    EXPECT_EQ(close[0].closeWay, "botton");
    ASSERT_TRUE(Exists(partial)) << "the partial download was removed";
    EXPECT_GT(AllocatedBytes(partial), 0);
    EXPECT_NE(ReadFile(partial), ReadFile(stage.Env("DEMO_STAGE_RELEASE")))
        << "closed before the download ended";
    const std::string log = run.Log();
    EXPECT_EQ(log.find("Download Finish Result"), std::string::npos) << log;
    EXPECT_TRUE(run.InstallerArgs().empty());
}

// The question left open past the moment the countdown would have started the download:
// nothing starts behind it; "No" lets the countdown go on, and it starts the installation.
TEST_F(CloseJourneyTest, QuestionOpenPastTheCountdownsEndHoldsItUntilNo) {
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    const Clock::time_point opened = Clock::now();
    XWindow box;
    AskToClose(run, window, &box);
    std::this_thread::sleep_until(opened + std::chrono::seconds(SetupDlg::kCountdownSeconds + 6));
    EXPECT_EQ(run.Log().find("OnBtnInstall"), std::string::npos) << run.Log();
    EXPECT_EQ(LargestAllocation(run.Downloads(), nullptr), 0) << "a download started";
    EXPECT_EQ(run.PageShots(1), 0) << "the download page showed";
    ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, 0, nullptr)) << "the question went";

    ASSERT_TRUE(Click(box, kBoxNo.x, kBoxNo.y));
    ASSERT_TRUE(WaitNoWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds));
    EXPECT_TRUE(
        LogHas(run, "SetupDlg::OnBtnInstall, eInstall(0)", SetupDlg::kCountdownSeconds + 15))
        << "the countdown did not go on\n"
        << run.Log();
    ExpectEnds(run);
    EXPECT_TRUE(run.NothingLeft(15));
    std::vector<StatsRecord> close = CloseRecords(stage);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].installStatus, "success");
    EXPECT_EQ(close[0].autoInstall, "true");
}

// Asked during the download, which ends while the question is open: the question said the
// installation will be stopped, so the installer is not started behind it, and after "Yes"
// nothing is: one close record "install_cancel", the setup gone within the bound without
// any further page, web page or product start, and nothing installed. (Closing once the
// installer runs, when the question says the installation will finish, is tested on the
// window in tests/installflow.)
TEST_F(CloseJourneyTest, QuestionOpenWhenTheDownloadEndsStartsNoInstaller) {
    DemoStage stage({"--size", "6M", "--seconds", "10"});
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(run.WaitPageShot(1, 1, kWindowSeconds)) << "the download page";
    XWindow box;
    AskToClose(run, window, &box);
    ASSERT_TRUE(LogHas(run, "Begin install...", kRunSeconds)) << run.Log();
    std::this_thread::sleep_for(std::chrono::seconds(4));  // the hand-off's own second and more
    EXPECT_TRUE(run.InstallerArgs().empty()) << "the installer started behind the question";
    ConfirmAndExpectGone(run, box);
    EXPECT_TRUE(run.NothingLeft(15));
    EXPECT_TRUE(run.InstallerArgs().empty()) << "the installer started after \"Yes\"";

    std::vector<StatsRecord> close = CloseRecords(stage);
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].installStatus, "install_cancel");
    EXPECT_EQ(close[0].closeWay, "botton");
    EXPECT_EQ(run.PageShots(2), 0) << "the finish page showed";
    EXPECT_TRUE(run.OpenedUrls().empty()) << "a web page opened";
    EXPECT_EQ(run.ProductRecord(), "") << "the product started";
    const std::string log = run.Log();
    EXPECT_NE(log.find("Setup cancelled by the user at the download at 100 %; left the "
                       "downloaded installer "),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace e2etest
