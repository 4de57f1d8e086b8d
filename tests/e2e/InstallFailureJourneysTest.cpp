// Journeys through the real setup executable (demo build) where the installation cannot
// go on, against the loopback stage: an install folder that cannot be made, an offline
// installer that fails and "Try Again", a download folder path too long for the system;
// and a setup whose file name carries an option text with "_".
#include "tests/support/DemoStage.h"
#include "tests/support/HttpProbe.h"
#include "tests/support/SetupRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTool.h"

#include "platform/window/WindowSnapshot.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <sys/statfs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// The window at 96 DPI, with the options panel open, and the one-button message box.
constexpr int kWidth = 622, kHeight = 405, kPanelHeight = 580;
constexpr int kBoxWidth = 480, kBoxHeight = 225;

struct Point {
    int x, y;
};
constexpr Point kInstallButton{kWidth / 2, kHeight - 31};
constexpr Point kCloseButton{kWidth - 14, 10};
constexpr Point kCustomToggle{kWidth - 60, kHeight - 33};
constexpr Point kPathEdit{300, kHeight + 56};
constexpr Point kStartAfterCheck{54, kHeight + 119};
constexpr Point kBoxOk{kBoxWidth / 2, kBoxHeight - 27};
constexpr Point kBoxYes{kBoxWidth - 170, kBoxHeight - 27};

constexpr int kWindowSeconds = 60;
constexpr int kRunSeconds = 180;

const std::vector<std::string> kSmallRelease = {"--size", "6M",          "--rate",
                                                "0",      "--slow-rate", "512K"};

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

// A text member anywhere under `item`.
std::string Text(const cJSON* item, const char* key) {
    if (item == nullptr) return "";
    for (const cJSON* child = item->child; child != nullptr; child = child->next) {
        if (child->string != nullptr && std::string(child->string) == key && cJSON_IsString(child))
            return child->valuestring;
        std::string found = Text(child, key);
        if (!found.empty()) return found;
    }
    return "";
}

// The close record's install_status once the stage's server holds it.
std::string CloseStatus(const DemoStage& stage) {
    std::string status;
    WaitUntil(
        [&] {
            for (const auto& entry :
                 std::filesystem::directory_iterator(stage.Env("DEMO_STAGE_STATS_STORE"))) {
                if (entry.path().extension() != ".json") continue;
                cJSON* doc = cJSON_Parse(ReadFile(entry.path().string()).c_str());
                if (doc == nullptr) continue;
                const std::string value =
                    Text(cJSON_GetObjectItemCaseSensitive(doc, "json_data"), "install_status");
                cJSON_Delete(doc);
                if (!value.empty() && value != "start") status = value;
            }
            return !status.empty();
        },
        30);
    return status;
}

class InstallFailureJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(CV_BINARY_DIR "/demo/clipvane-setup-demo"))
            GTEST_SKIP() << "the demo build of the setup is not built";
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    }

    void Open(SetupRun& run, XWindow* window, const std::string& log) {
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kHeight, kWindowSeconds, window))
            << "no setup window; log:\n"
            << ReadFile(log);
    }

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
        ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
        XWindow box;
        ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds, &box));
        ASSERT_TRUE(Click(box, kBoxYes.x, kBoxYes.y));
    }

    void ExpectEnds(SetupRun& run, const std::string& log) {
        int code = -1;
        ASSERT_TRUE(run.WaitExit(kRunSeconds, &code)) << "the setup did not end; log:\n"
                                                      << ReadFile(log);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(run.NothingLeft(15)) << "processes of the run are left behind";
    }
};

}  // namespace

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
    EXPECT_EQ(CloseStatus(stage), "cancel");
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
    EXPECT_EQ(CloseStatus(stage), "success");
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
    EXPECT_EQ(CloseStatus(stage), "cancel");
}

// A setup saved as clipvane_abc_def_20240426_xyz.exe: the option text "abc_def" is the
// same in the installer's arguments, the log and the product's arguments, whether the
// product starts by itself after the installation or from the finish page's button.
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
