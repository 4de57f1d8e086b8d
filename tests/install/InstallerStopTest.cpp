// The hand-off once the user has closed the setup: nothing more is launched, and a
// running offline installer is no longer waited for; it finishes by itself while the
// hand-off shows, reports and starts nothing.
#include "install/FileDigest.h"
#include "install/ProductInstaller.h"
#include "platform/win32.h"
#include "tests/install/ProcessFixture.h"
#include "tests/install/TestInstallHost.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <thread>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace installtest;

namespace {

// Lets a test decide when the user closes the setup. The flag is atomic because one thread sets it
// while the hand-off reads it on another.
class StoppingHost : public TestInstallHost {
public:
    using TestInstallHost::TestInstallHost;
    bool StopRequested() override { return stop.load(); }
    std::atomic<bool> stop{false};
};

struct StopCase {
    const char* name;
    bool beforeLaunch;  // else: while the installer runs
};

// Makes GoogleTest show the case's name in its messages instead of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

// Like a normal installation, but with an installer slowed to 300 ms a step, so that a stop can
// arrive while it is still running.
class InstallerStopTest : public ::testing::TestWithParam<StopCase> {
protected:
    InstallerStopTest()
        : registry("WIN32_STANDIN_REGISTRY", dir / "registry"),
          home("HOME", dir / "home"),
          config("XDG_CONFIG_HOME", dir / "home/.config"),
          step("DEMO_INSTALLER_STEP_MS", "300"),
          argsFile("DEMO_INSTALLER_ARGS_FILE", dir / "installer-args"),
          elevator("WIN32_STANDIN_ELEVATOR", dir / "elevator"),
          exitCode("DEMO_INSTALLER_EXIT_CODE", "") {
        chmod(dir.Path().c_str(), 0755);
        // Runs the given command at once, which stands for a prompt that is accepted.
        WriteScript(dir / "elevator", "exec \"$@\"\n");
        CopyDemoInstaller(installFile);
        host.inputs.installFile = std::wstring(installFile.begin(), installFile.end());
        host.inputs.expectedMd5 = Md5HexOfFile(host.inputs.installFile);
        host.inputs.installPath = std::wstring(installPath.begin(), installPath.end());
        // With this off, the check that the product's start was not decided would hold even
        // without a stop.
        host.inputs.runAfterInstall = true;
        host.inputs.productName = "Clipvane";
        host.inputs.mainExe = L"Clipvane64.exe";
    }

    TempDir dir;
    ScopedEnv registry, home, config, step, argsFile, elevator, exitCode;
    const std::string installFile = dir / "ClipvaneOfflineSetup.exe";
    const std::string installPath = dir / "Program Files/Clip vane";
    ProductInstaller installer;
    StoppingHost host{installer};
};

// Runs the same hand-off for both moments. The host's fields must still hold their starting values
// afterwards, which shows that no page, result or decision reached it.
TEST_P(InstallerStopTest, NothingMoreIsShownReportedOrStarted) {
    const bool beforeLaunch = GetParam().beforeLaunch;
    // Has to be set before the hand-off begins, so that the first look at the flag already sees
    // the stop.
    host.stop = beforeLaunch;
    std::thread user;
    if (!beforeLaunch) {
        // The user closes once the installer has started.
        user = std::thread([&] {
            // The installer writes its arguments file when it starts, so its appearance proves
            // that the launch is over before the stop is requested.
            WaitForFile(dir / "installer-args");
            host.stop = true;
        });
    }
    installer.RunProductInstaller(host);
    // The thread uses host and dir by reference and must have ended before either goes away; a
    // std::thread destroyed while joinable would also end the program.
    if (user.joinable()) user.join();

    EXPECT_EQ(host.page, 0);
    EXPECT_TRUE(host.finishPages.empty());
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(host.closedByButton, 0);
    EXPECT_EQ(host.installDone, -1);
    EXPECT_EQ(host.autoRunApp, -1) << "the product's start was decided";
    EXPECT_FALSE(host.progressComplete);
    if (beforeLaunch) {
        // The arguments file is the installer's first trace, so its absence shows that the program
        // was not started at all.
        EXPECT_EQ(access((dir / "installer-args").c_str(), F_OK), -1) << "launched after the stop";
        EXPECT_EQ(host.startReports, 0);
        return;
    }
    // The installer takes over three seconds; the hand-off did not wait for its end.
    EXPECT_FALSE(Exists(installPath + "/uninstall.exe")) << "waited for the installer";
    // Besides proving that the installer was left to finish, this wait keeps the temporary folder
    // from being removed while files are still being written to it.
    EXPECT_TRUE(WaitForFile(installPath + "/uninstall.exe")) << "the installer did not finish";
    EXPECT_TRUE(Exists(installPath + "/Clipvane64.exe"));
}

// The generator puts the case's name into the test name in place of an index; GoogleTest accepts
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Moments, InstallerStopTest,
                         ::testing::Values(StopCase{"BeforeTheLaunch", true},
                                           StopCase{"WhileTheInstallerRuns", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
