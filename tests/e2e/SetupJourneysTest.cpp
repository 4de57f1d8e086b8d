// The user journeys through the real setup executable (demo build) against the loopback
// stage: real mirrors, statistics server, demo installer and product, real X input.
#include "tests/e2e/JourneyFixture.h"
#include "tests/support/SmallFileSystem.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e2etest {
namespace {

// The elevation question (600 by 260).
constexpr int kUacWidth = 600, kUacHeight = 260;
constexpr Point kUacAbort{kUacWidth - 60, kUacHeight - 27};

// Nothing the setup starts in these journeys outlives it.
class SetupJourneyTest : public JourneyTest {
protected:
    SetupJourneyTest() { endsLeavingNothing_ = true; }
};

// Left alone: the countdown starts the installation, the download verifies, the demo
// installer runs elevated with the default options and reports its progress, the thank-you
// page opens, the product starts and the window closes.
TEST_F(SetupJourneyTest, LeftAloneInstallsAndStartsTheProduct) {
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ExpectEnds(run);

    std::string missing;
    EXPECT_TRUE(LinesInOrder(run.Log(),
                             {"SetupDlg::OnBtnInstall, eInstall(0)", "OnBtnInstall(OnInstall)",
                              "Download Finish Result : succeed(5)", "Begin install...",
                              "thankyou url: ", "Run Qel!!!", "Finish and Close Setup!"},
                             &missing))
        << "missing or out of order: " << missing << "\n"
        << run.Log();

    std::vector<std::string> args = run.InstallerArgs();
    ASSERT_EQ(args.size(), 5u) << run.Log();
    EXPECT_EQ(args[0], "/start_mode_online");
    EXPECT_EQ(args[1], "/very_silent");
    EXPECT_EQ(args[2].rfind("/output_progress:", 0), 0u);
    EXPECT_EQ(args[2].size(), std::string("/output_progress:").size() + 32);
    EXPECT_EQ(args[3], "/desktop");
    EXPECT_EQ(args[4].rfind("/install_path" + run.ProgramFiles() + "/", 0), 0u) << args[4];
    EXPECT_FALSE(run.ElevationRecord().empty()) << "the installer was not started elevated";

    std::vector<std::string> urls = run.OpenedUrls();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].rfind("http://127.0.0.9:18081/thanks-for-installing-clipvane?", 0), 0u);
    std::string product = run.ProductRecord();
    EXPECT_NE(product.find("arg=--installmode"), std::string::npos) << product;
    EXPECT_NE(product.find("arg=--runapp"), std::string::npos) << product;

    EXPECT_TRUE(HasStartRecord(stage));
    StatsRecord close = CloseRecord(stage);
    EXPECT_EQ(close.installStatus, "success");
    EXPECT_EQ(close.closeWay, "botton");
    EXPECT_GE(std::distance(std::filesystem::directory_iterator(run.Shots()),
                            std::filesystem::directory_iterator()),
              2)
        << "pictures of the pages passed";
}

// Every mirror dead: the retry page; once the mirrors are back, "Try Again" installs.
TEST_F(SetupJourneyTest, DeadMirrorsShowRetryAndTryAgainSucceedsOnceTheyAreBack) {
    std::vector<std::string> options = kSmallRelease;
    options.insert(options.end(), {"--scenario", "dead"});
    DemoStage stage(options);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(LogHas(run, "Download Failed. Show retry.")) << run.Log();
    ASSERT_TRUE(run.WaitPageShot(3, 1, kWindowSeconds)) << "the retry page";
    for (size_t mirror : {0, 1, 2, 4, 5, 6}) ASSERT_TRUE(stage.Control(mirror, "fault=none"));
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ExpectEnds(run);
    std::string missing;
    EXPECT_TRUE(LinesInOrder(run.Log(),
                             {"Download Failed. Show retry.", "SetupDlg::OnBtnInstall, eInstall(3)",
                              "Download Finish Result : succeed(5)", "Begin install..."},
                             &missing))
        << missing << "\n"
        << run.Log();
    EXPECT_EQ(CloseRecord(stage).installStatus, "success");
}

// Closed on the retry page: no question, and the close record tells the download failed
// and carries the log archive (with the diagnostics log of the temporary folder).
TEST_F(SetupJourneyTest, ClosedOnRetryPageReportsDownloadFailureWithLogs) {
    std::vector<std::string> stageOptions = kSmallRelease;
    stageOptions.insert(stageOptions.end(), {"--scenario", "dead"});
    DemoStage stage(stageOptions);
    TempDir temp;
    WriteFile(temp / "devcon.log", "diagnostics of this machine\n");
    SetupRun::Options options;
    options.env["TMPDIR"] = temp.Path();
    SetupRun run(stage, options);
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(LogHas(run, "Download Failed. Show retry.")) << run.Log();
    ASSERT_TRUE(run.WaitPageShot(3, 1, kWindowSeconds)) << "the retry page";
    ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
    ExpectEnds(run);
    StatsRecord close = CloseRecord(stage);
    EXPECT_EQ(close.installStatus, "downLoad_fail");
    EXPECT_EQ(close.closeWay, "botton");
    ASSERT_EQ(close.files, 1) << "the log archive";
    bool archived = false;
    for (const auto& entry :
         std::filesystem::directory_iterator(stage.Env("DEMO_STAGE_STATS_STORE"))) {
        std::string content = ReadFile(entry.path().string());
        if (content.rfind("PK\x03\x04", 0) == 0 && content.find("devcon.log") != std::string::npos)
            archived = true;
    }
    EXPECT_TRUE(archived) << "a ZIP archive holding devcon.log";
    EXPECT_TRUE(run.InstallerArgs().empty());
}

// Killed mid-download, as by a crash: nothing is installed. Started again, the setup
// completes the download, and the installer runs from the whole, verified file.
TEST_F(SetupJourneyTest, KilledMidDownloadThenStartedAgainInstallsOnlyTheWholeFile) {
    DemoStage stage({"--size", "6M", "--rate", "256K", "--slow-rate", "128K"});
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    std::string partial;
    ASSERT_TRUE(WaitUntil(
        [&] { return LargestAllocation(run.Downloads(), &partial) >= 512 * 1024; }, kRunSeconds))
        << run.Log();
    run.KillNow();
    EXPECT_TRUE(run.InstallerArgs().empty());
    const std::string release = ReadFile(stage.Env("DEMO_STAGE_RELEASE"));
    EXPECT_NE(ReadFile(partial), release) << "killed before the download ended";
    ASSERT_EQ(partial.size() > 5 ? partial.substr(partial.size() - 5) : "", ".part")
        << "the unverified file has a name that does not pass for the installer: " << partial;
    const std::string installer = partial.substr(0, partial.size() - 5);
    EXPECT_FALSE(testsupport::Exists(installer));

    for (size_t mirror = 0; mirror < 7; ++mirror) stage.Control(mirror, "rate=0");
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ExpectEnds(run);
    std::string missing;
    EXPECT_TRUE(LinesInOrder(
        run.Log(),
        {"Download Finish Result : succeed(5)", "Begin install...", "Finish and Close Setup!"},
        &missing))
        << missing << "\n"
        << run.Log();
    EXPECT_FALSE(run.InstallerArgs().empty());
    EXPECT_TRUE(ReadFile(installer) == release) << "the installed file is the release";
    EXPECT_FALSE(testsupport::Exists(partial));
}

// The Downloads folder on a small file system that fills up mid-download: the retry page,
// a log line naming the failed write and its reason, and closing it ends the run.
TEST_F(SetupJourneyTest, DownloadsFolderThatFillsUpShowsTheRetryPage) {
    if (!CanMountSmallFileSystem())
        GTEST_SKIP() << "this machine does not let the test mount a small file system "
                        "in a private mount namespace";
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    const std::string downloads = run.Downloads();
    run.PrepareChild([&downloads] { return MountSmallFileSystem(downloads.c_str(), "size=2m"); });
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(LogHas(run, "Download Failed. Show retry.")) << run.Log();
    ASSERT_TRUE(run.WaitPageShot(3, 1, kWindowSeconds)) << "the retry page";
    std::string log = run.Log();
    EXPECT_NE(log.find("Download_WriteAt : cannot write"), std::string::npos) << log;
    EXPECT_NE(log.find("(No space left on device)"), std::string::npos) << log;
    EXPECT_EQ(log.find("Begin install..."), std::string::npos) << log;
    ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
    ExpectEnds(run);
    EXPECT_EQ(CloseRecord(stage).installStatus, "downLoad_fail");
    EXPECT_TRUE(run.InstallerArgs().empty());
}

// A manifest of version 2: the out-of-date message, then the retry page.
TEST_F(SetupJourneyTest, NewerManifestShowsOutOfDateMessageThenRetryPage) {
    DemoStage stage(kSmallRelease);
    SetupRun::Options options;
    options.manifests = stage.Env("DEMO_STAGE_MANIFEST_V2");
    SetupRun run(stage, options);
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    XWindow message;
    ASSERT_TRUE(WaitWindowNamed("ERROR", kRunSeconds, &message)) << run.Log();
    EXPECT_NE(run.Log().find("Download Failed. App need update."), std::string::npos);
    ASSERT_TRUE(Click(message, message.width / 2, message.height / 2));
    ASSERT_TRUE(Keys("Return"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            XWindow gone;
            return !WaitWindowNamed("ERROR", 0, &gone);
        },
        kWindowSeconds));
    // The retry page closes without a question.
    ASSERT_TRUE(run.WaitPageShot(3, 1, kWindowSeconds)) << "the retry page";
    ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
    ExpectEnds(run);
    EXPECT_EQ(CloseRecord(stage).installStatus, "downLoad_fail");
    EXPECT_TRUE(run.InstallerArgs().empty());
}

// Closing on the welcome page asks; "No" keeps the window, "Yes" ends the run after the
// close record "cancel".
TEST_F(SetupJourneyTest, CloseOnWelcomeAsksAndNoKeepsYesEnds) {
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
    XWindow box;
    ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds, &box));
    ASSERT_TRUE(Click(box, kBoxNo.x, kBoxNo.y));
    ASSERT_TRUE(WaitNoWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds));
    EXPECT_TRUE(WaitWindow(run.Pid(), kWidth, kHeight, 0, nullptr)) << "the window stays";
    EXPECT_TRUE(run.Running());

    ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
    ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds, &box));
    ASSERT_TRUE(Click(box, kBoxYes.x, kBoxYes.y));
    ExpectEnds(run);
    StatsRecord close = CloseRecord(stage);
    EXPECT_EQ(close.installStatus, "cancel");
    EXPECT_EQ(close.closeWay, "botton");
    EXPECT_TRUE(run.InstallerArgs().empty());
}

// The Custom panel with the mouse: another path typed, desktop shortcut and start-after
// off; the installer receives exactly those choices and the finish page's button starts
// the product.
TEST_F(SetupJourneyTest, CustomPanelChoicesReachTheInstaller) {
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kCustomToggle.x, kCustomToggle.y));
    ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kPanelHeight, kWindowSeconds, &window));
    const std::string path = run.Home() + "/Apps/Clip Vane";
    ASSERT_TRUE(Click(window, kPathEdit.x, kPathEdit.y));
    ASSERT_TRUE(Keys("ctrl+a BackSpace"));
    ASSERT_TRUE(TypeText(path));
    ASSERT_TRUE(Click(window, kDesktopCheck.x, kDesktopCheck.y));
    ASSERT_TRUE(Click(window, kStartAfterCheck.x, kStartAfterCheck.y));
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));

    ASSERT_TRUE(run.WaitPageShot(2, 1, kRunSeconds)) << "the finish page\n" << run.Log();
    EXPECT_EQ(run.OpenedUrls().size(), 1u) << "the thank-you page";
    std::vector<std::string> args = run.InstallerArgs();
    ASSERT_EQ(args.size(), 4u) << run.Log();
    EXPECT_EQ(args[0], "/start_mode_online");
    EXPECT_EQ(args[1], "/very_silent");
    EXPECT_EQ(args[2].rfind("/output_progress:", 0), 0u);
    EXPECT_EQ(args[3], "/install_path" + path);
    EXPECT_TRUE(std::filesystem::exists(path + "/Clipvane64.exe"));
    EXPECT_FALSE(std::filesystem::exists(run.Home() + "/Desktop/Clipvane.desktop"));
    EXPECT_EQ(run.ProductRecord(), "") << "started although start-after was off";

    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ExpectEnds(run);
    std::string product = run.ProductRecord();
    EXPECT_NE(product.find("arg=--installmode"), std::string::npos) << product;
    EXPECT_EQ(product.find("arg=--runapp"), std::string::npos) << product;
    EXPECT_EQ(CloseRecord(stage).installStatus, "success");
}

// The elevation prompt declined: the question box; "Abort" closes with close way "botton".
TEST_F(SetupJourneyTest, DeclinedElevationAsksAndAbortCloses) {
    DemoStage stage(kSmallRelease);
    SetupRun::Options options;
    options.declineElevation = true;
    SetupRun run(stage, options);
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    XWindow box;
    ASSERT_TRUE(WaitWindow(run.Pid(), kUacWidth, kUacHeight, kRunSeconds, &box)) << run.Log();
    EXPECT_FALSE(run.ElevationRecord().empty());
    ASSERT_TRUE(Click(box, kUacAbort.x, kUacAbort.y));
    ExpectEnds(run);
    EXPECT_TRUE(run.InstallerArgs().empty()) << "the installer ran although declined";
    StatsRecord close = CloseRecord(stage);
    EXPECT_EQ(close.closeWay, "botton");
    EXPECT_NE(close.installStatus, "success");
}

}  // namespace
}  // namespace e2etest
