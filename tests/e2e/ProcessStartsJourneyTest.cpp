// The real setup executable, saved under a name that carries an option and a source
// text, installs and starts the product by itself: the texts it hands to the shell and
// to process creation are checked whole, as the stand-in's process record keeps them.
#include "app/AnsiText.h"
#include "platform/win32.h"
#include "tests/e2e/JourneyFixture.h"

#include <unistd.h>

#include <cstring>

namespace e2etest {
namespace {

const std::vector<std::string> kSmallRelease = {"--size", "6M",          "--rate",
                                                "0",      "--slow-rate", "512K"};

constexpr char kInstallerStart[] = "/start_mode_online /very_silent /output_progress:";
constexpr char kInstallPathSwitch[] = "/install_path";

TEST_F(JourneyTest, InstallerPageAndProductGetTheirExactCommandLines) {
    DemoStage stage(kSmallRelease);
    SetupRun::Options options;
    options.fileName = "clipvane_abc_def_20240426_xyz.exe";
    SetupRun run(stage, options);
    XWindow window;
    Open(run, &window);
    ASSERT_TRUE(Click(window, kInstallButton.x, kInstallButton.y));
    ExpectEnds(run);

    // The install path as the installer received it, to compare the raw text with.
    std::vector<std::string> args = run.InstallerArgs();
    ASSERT_EQ(args.size(), 7u) << run.Log();
    ASSERT_EQ(args[4].rfind(kInstallPathSwitch, 0), 0u);
    const std::string installPath = args[4].substr(std::strlen(kInstallPathSwitch));

    const auto calls = run.ProcessStarts().Calls();
    ASSERT_EQ(calls.size(), 3u) << ReadFile(run.ProcessStarts().Path());
    EXPECT_EQ(calls[0].Call(), "ShellExecuteExW");
    EXPECT_EQ(calls[0].Get("verb"), "runas");
    EXPECT_EQ(calls[0].Get("file").rfind(run.Downloads() + "/", 0), 0u) << calls[0].Get("file");
    const std::string parameters = calls[0].Get("parameters");
    const size_t start = std::strlen(kInstallerStart);
    ASSERT_GT(parameters.size(), start + 32);
    EXPECT_EQ(parameters.substr(0, start), kInstallerStart);
    EXPECT_EQ(parameters.substr(start + 32),
              " /desktop /install_path\"" + installPath + "\" /option:abc_def /source:xyz");
    EXPECT_EQ(calls[0].Get("show"), "0");
    EXPECT_FALSE(calls[0].Has("directory"));

    const std::vector<std::string> urls = run.OpenedUrls();
    ASSERT_EQ(urls.size(), 1u);
    if (geteuid() == 0) {
        // Elevated: the desktop shell opens the page as the desktop user.
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        EXPECT_EQ(calls[1].Call(), "CreateProcessWithTokenW");
        EXPECT_EQ(calls[1].Get("commandLine"),
                  "\"" + WideToAnsi(windows) + "/explorer.exe\" \"" + urls[0] + "\"");
    } else {
        EXPECT_EQ(calls[1].Call(), "ShellExecuteW");
        EXPECT_EQ(calls[1].Get("verb"), "open");
        EXPECT_EQ(calls[1].Get("file"), urls[0]);
        EXPECT_FALSE(calls[1].Has("parameters"));
        EXPECT_EQ(calls[1].Get("show"), "1");
    }

    const std::string exe = installPath + "/Clipvane64.exe";
    const std::string arguments =
        " --installmode --runapp --option abc_def /uimodule=abc_def --module=abc_def "
        "--ui-module=abc_def --installsource xyz /source=xyz --source=xyz";
    if (geteuid() == 0) {
        // Elevated: the desktop user's process, the whole command line in one text.
        EXPECT_EQ(calls[2].Call(), "CreateProcessWithTokenW");
        EXPECT_FALSE(calls[2].Has("application"));
        EXPECT_EQ(calls[2].Get("commandLine"), "\"" + exe + "\" " + arguments);
    } else {
        EXPECT_EQ(calls[2].Call(), "ShellExecuteW");
        EXPECT_EQ(calls[2].Get("verb"), "open");
        EXPECT_EQ(calls[2].Get("file"), exe);
        EXPECT_EQ(calls[2].Get("parameters"), arguments);
        EXPECT_EQ(calls[2].Get("show"), "1");
    }
    // The product runs in its install folder.
    EXPECT_EQ(calls[2].Get("directory"), installPath);
    EXPECT_FALSE(run.ProductRecord().empty()) << "the product ran";
}

}  // namespace
}  // namespace e2etest
