// Journeys through the real setup executable (demo build) where the installation cannot
// go on, against the loopback stage: an install folder that cannot be made, an offline
// installer that fails and "Try Again", a download folder path too long for the system;
// and a setup whose file name carries an option text with "_".
#include "tests/e2e/JourneyFixture.h"
#include "tests/support/HttpProbe.h"

#include <sys/statfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace e2etest {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Requests of one kind ("requests", "ranges") that every mirror of the stage has seen.
long MirrorRequests(const DemoStage& stage, const std::string& counter) {
    const std::string key = "\"" + counter + "\":";
    long total = 0;
    for (size_t mirror = 0; mirror < 7; ++mirror) {
        Fetch reply =
            DoFetch(stage.Env("DEMO_STAGE_CONTROL") + "/__stats/" + std::to_string(mirror), {});
        if (reply.status != 200) return -1;
        const size_t at = reply.body.find(key);
        if (at == std::string::npos) return -1;
        total += std::atol(reply.body.c_str() + at + key.size());
    }
    return total;
}

class InstallFailureJourneyTest : public JourneyTest {
protected:
    // Nothing the setup starts in these journeys outlives it.
    InstallFailureJourneyTest() { endsLeavingNothing_ = true; }

    // Opens the options panel and types the install path.
    void TypeInstallPath(SetupRun& run, XWindow* window, const std::string& path) {
        ASSERT_TRUE(Click(*window, kCustomToggle.x, kCustomToggle.y));
        ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kPanelHeight, kWindowSeconds, window));
        ASSERT_TRUE(Click(*window, kPathEdit.x, kPathEdit.y));
        ASSERT_TRUE(Keys("ctrl+a BackSpace"));
        ASSERT_TRUE(TypeText(path));
    }

    // The one-button box shows; its OK closes it.
    void AnswerMessageBox(SetupRun& run, const std::string& log) {
        XWindow box;
        ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, kRunSeconds, &box))
            << "no message box; log:\n"
            << ReadFile(log);
        ASSERT_TRUE(Click(box, kBoxOk.x, kBoxOk.y));
        ASSERT_TRUE(WaitNoWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds));
    }

    // Closes the window from the welcome page: the question, then "Yes".
    void CloseFromWelcome(SetupRun& run, const XWindow& window) {
        XWindow box;
        ASSERT_NO_FATAL_FAILURE(AskToClose(run, window, &box));
        ASSERT_TRUE(Click(box, kBoxYes.x, kBoxYes.y));
    }
};

// A folder under /proc cannot be made: the message says so when the install button is
// pressed, and not one request reaches a mirror.
TEST_F(InstallFailureJourneyTest, InstallFolderThatCannotBeMadeIsRefusedBeforeTheDownload) {
    struct statfs proc {};
    if (statfs("/proc/self", &proc) != 0) GTEST_SKIP() << "no /proc";
    DemoStage stage(kSmallRelease);
    SetupRun run(stage, {});
    XWindow window;
    Open(run, &window, run.LogPath());
    TypeInstallPath(run, &window, "/proc/clipvane-journey/Clipvane");
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    AnswerMessageBox(run, run.LogPath());
    EXPECT_EQ(run.PageShots(1), 0) << "the download page showed";
    std::string log = run.Log();
    EXPECT_NE(log.find("Install path refused: the folder cannot be created or written"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("FreeSpace Info"), std::string::npos) << log;
    EXPECT_EQ(log.find("OnBtnInstall(OnInstall)"), std::string::npos) << log;
    EXPECT_EQ(MirrorRequests(stage, "requests"), 0);

    ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kPanelHeight, kWindowSeconds, &window));
    CloseFromWelcome(run, window);
    ExpectEnds(run, run.LogPath());
    EXPECT_EQ(MirrorRequests(stage, "ranges"), 0);
    EXPECT_TRUE(run.InstallerArgs().empty());
    EXPECT_EQ(CloseRecord(stage).installStatus, "cancel");
}

// The offline installer fails: the message (with the log's place), then the retry page;
// "Try Again" installs from the verified file at once, without a single new range.
TEST_F(InstallFailureJourneyTest,
       FailedInstallerShowsTheMessageThenTryAgainInstallsWithoutDownloading) {
    DemoStage stage(kSmallRelease);
    TempDir control;
    const std::string exitCode = control / "installer-exit-code";
    WriteFile(exitCode, "1");
    SetupRun::Options options;
    options.env["DEMO_INSTALLER_EXIT_CODE_FILE"] = exitCode;
    SetupRun run(stage, options);
    XWindow window;
    Open(run, &window, run.LogPath());
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    AnswerMessageBox(run, run.LogPath());
    ASSERT_TRUE(run.WaitPageShot(3, 1, kWindowSeconds)) << "the retry page\n" << run.Log();
    EXPECT_EQ(run.PageShots(2), 0) << "the empty finish page";
    std::string log = run.Log();
    EXPECT_NE(log.find("Install File FAILED exit code = 1."), std::string::npos) << log;
    EXPECT_FALSE(run.InstallerArgs().empty());
    EXPECT_EQ(run.ProductRecord(), "");
    const long ranges = MirrorRequests(stage, "ranges");
    EXPECT_GT(ranges, 0);

    std::remove(exitCode.c_str());
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));  // "Try Again"
    ExpectEnds(run, run.LogPath());
    log = run.Log();
    std::string missing;
    EXPECT_TRUE(
        LinesInOrder(log,
                     {"Install File FAILED exit code = 1.", "SetupDlg::OnBtnInstall, eInstall(3)",
                      "Download Finish Result : succeed(5)", "Begin install...", "Run Qel!!!",
                      "Finish and Close Setup!"},
                     &missing))
        << "missing or out of order: " << missing << "\n"
        << log;
    EXPECT_EQ(Count(log, "Begin install..."), 2u) << log;
    EXPECT_EQ(MirrorRequests(stage, "ranges"), ranges) << "downloaded again";
    EXPECT_NE(run.ProductRecord().find("arg=--runapp"), std::string::npos);
    EXPECT_EQ(CloseRecord(stage).installStatus, "success");
}

// A profile folder so deep that the download target passes the system's path limit while
// the install log still fits: refused before anything is fetched, and the log says why.
TEST_F(InstallFailureJourneyTest, DownloadFolderPathTooLongIsRefusedBeforeTheDownload) {
    DemoStage stage(kSmallRelease);
    TempDir deep;
    // Documents/Clipvane/Clipvane/Log/install.log adds 44 characters, the download
    // target Downloads/Clipvane/Clipvane/Clipvane(1.2.2.1).exe 51.
    const std::string profile = deep / std::string(211 - deep.Path().size(), 'p');
    std::filesystem::create_directories(profile + "/Documents");
    SetupRun::Options options;
    options.env["HOME"] = profile;
    SetupRun run(stage, options);
    const std::string log = profile + "/Documents/Clipvane/Clipvane/Log/install.log";
    ASSERT_EQ(profile.size(), 212u);
    XWindow window;
    Open(run, &window, log);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    AnswerMessageBox(run, log);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("Download path refused: too long, "), std::string::npos) << text;
    EXPECT_EQ(text.find("OnBtnInstall(OnInstall)"), std::string::npos) << text;
    EXPECT_EQ(run.PageShots(1), 0) << "the download page showed";
    EXPECT_FALSE(std::filesystem::exists(profile + "/Downloads/Clipvane"));
    EXPECT_EQ(MirrorRequests(stage, "requests"), 0);

    CloseFromWelcome(run, window);
    ExpectEnds(run, log);
    EXPECT_EQ(CloseRecord(stage).installStatus, "cancel");
}

// A setup saved as clipvane_abc_def_20240426_xyz.exe: the option text "abc_def" is the
// same in the installer's arguments, the log, the statistics records and the product's
// arguments, whether the product starts by itself after the installation or from the finish
// page's button.
TEST_F(InstallFailureJourneyTest, OptionTextWithUnderscoreIsTheSameEverywhere) {
    DemoStage stage(kSmallRelease);
    SetupRun::Options options;
    options.fileName = "clipvane_abc_def_20240426_xyz.exe";
    SetupRun run(stage, options);
    const std::vector<std::string> productArgs = {
        "arg=--option\narg=abc_def\narg=/uimodule=abc_def\narg=--module=abc_def\n"
        "arg=--ui-module=abc_def\narg=--installsource\narg=xyz\narg=/source=xyz\n"
        "arg=--source=xyz\n"};
    XWindow window;

    // Started by itself after the installation.
    Open(run, &window, run.LogPath());
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ExpectEnds(run, run.LogPath());
    std::vector<std::string> args = run.InstallerArgs();
    ASSERT_GE(args.size(), 2u) << run.Log();
    EXPECT_EQ(args[args.size() - 2], "/option:abc_def");
    EXPECT_EQ(args.back(), "/source:xyz");
    std::string log = run.Log();
    EXPECT_NE(log.find("Option: abc_def."), std::string::npos) << log;
    EXPECT_NE(log.find("Source: xyz."), std::string::npos) << log;
    EXPECT_EQ(log.find("abcdef"), std::string::npos) << log;
    std::string product = run.ProductRecord();
    EXPECT_NE(product.find("arg=--runapp\n" + productArgs[0]), std::string::npos) << product;
    std::vector<StatsRecord> records = StatsRecords(stage);
    EXPECT_EQ(records.size(), 2u);
    for (const StatsRecord& record : records) {
        SCOPED_TRACE(record.installStatus);
        EXPECT_EQ(record.option, "abc_def");
        EXPECT_EQ(record.source, "xyz");
    }

    // Started from the finish page. The new process numbers its pictures from 1 again.
    std::filesystem::remove_all(run.Shots());
    std::filesystem::create_directories(run.Shots());
    Open(run, &window, run.LogPath());
    ASSERT_TRUE(Click(window, kCustomToggle.x, kCustomToggle.y));
    ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kPanelHeight, kWindowSeconds, &window));
    ASSERT_TRUE(Click(window, kStartAfterCheck.x, kStartAfterCheck.y));
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ASSERT_TRUE(run.WaitPageShot(2, 1, kRunSeconds)) << run.Log();
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));  // "Start Clipvane"
    ExpectEnds(run, run.LogPath());
    product = run.ProductRecord();
    EXPECT_NE(product.find("arg=--installmode\n" + productArgs[0]), std::string::npos) << product;
    EXPECT_EQ(product.find("--runapp"), std::string::npos) << product;
    EXPECT_EQ(run.Log().find("abcdef"), std::string::npos);
}

}  // namespace
}  // namespace e2etest
