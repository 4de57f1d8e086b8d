/*
 * Runs ProductInstaller from start to end with a demo installer as a real process and a scripted
 * elevation prompt, and also checks the progress channel, the uninstall entry and the product's
 * start by themselves. The fixture redirects the registry, home folder and prompt through
 * environment variables and fills host.inputs; a test adjusts these where needed, calls
 * RunProductInstaller(host), then reads the outcome from the host's fields and from files on disk.
 * Overrides must be set before that call, since child processes take over the environment when
 * they start. The installer's argument file serves as the trace that it ran.
 */
#include "install/FileDigest.h"
#include "install/ProductInstaller.h"
#include "install/ShellLaunch.h"
#include "install/UninstallEntry.h"
#include "platform/win32.h"
#include "tests/install/ProcessFixture.h"
#include "tests/install/TestInstallHost.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/ShareProbe.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <fstream>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace installtest;

namespace {

// Widens char by char, which is right for ASCII text only. Inside this namespace it hides
// testsupport::Wide.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The progress channel's name, taken first by another process of the same user that
// wrote `text` into its block and holds it until the object ends.
class StrangersBlock {
public:
    // Uses two pipes: the child sends one byte on ready when the block is filled or has failed,
    // then waits on release until the parent closes its end. The constructor returns only after
    // that byte or the child's end, so a caller that finds Ready() true knows that the name is
    // taken.
    StrangersBlock(const std::wstring& name, const char* text) : name(name) {
        int ready[2], release[2];
        // Close-on-exec keeps the pipe ends out of the programs that the tests start. An installer
        // that inherited the write end of release could keep the child waiting after the parent
        // had closed its own.
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end, or its read below would never see
            // the end of the pipe.
            close(release[1]);
            HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                4096, name.c_str());
            char* view =
                mapping != nullptr
                    ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096))
                    : nullptr;
            if (view != nullptr) std::strcpy(view, text);
            char made = view != nullptr ? 1 : 0;
            char ignored = 0;
            // Nothing is ever written to release; this read returns when the parent closes the
            // other end. Until then the child keeps the mapping open, and with it the name.
            if (write(ready[1], &made, 1) == 1) (void)!read(release[0], &ignored, 1);
            if (view != nullptr) UnmapViewOfFile(view);
            if (mapping != nullptr) CloseHandle(mapping);
            // Leaves without running the exit handlers and buffered output that the child copied
            // from the test process.
            _exit(0);
        }
        // Without this close, a child that died early would leave the parent waiting forever, as
        // the parent itself would still hold a write end.
        close(ready[1]);
        close(release[0]);
        releaseFd = release[1];
        char made = 0;
        // A failed fork, an end of pipe without a byte and a byte of 0 all leave the object not
        // ready.
        ready_ = pid > 0 && read(ready[0], &made, 1) == 1 && made == 1;
        close(ready[0]);
    }
    // The order matters: closing release lets the child finish, and only then can waitpid return.
    // The wait also means that the child's hold on the name has ended before the next statement of
    // the test.
    ~StrangersBlock() {
        if (releaseFd >= 0) close(releaseFd);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
    }
    bool Ready() const { return ready_; }
    // Opens the block afresh by name and reads it from the test's process, so it shows whether
    // anyone has changed the stranger's text. The bracketed answers tell a missing block and a
    // failed view apart from real content.
    std::string Text() const {
        HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
        if (mapping == nullptr) return "<gone>";
        const char* view =
            static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4096));
        // The length is bounded by the mapped 4096 bytes in case the block holds no NUL.
        std::string text = view != nullptr ? std::string(view, strnlen(view, 4096)) : "<unmapped>";
        if (view != nullptr) UnmapViewOfFile(view);
        CloseHandle(mapping);
        return text;
    }

private:
    // The child uses its own copy from the fork; the parent keeps this one for Text().
    const std::wstring name;
    pid_t pid = -1;
    // Stays -1 if the pipes could not be made, and the destructor then has nothing to close.
    int releaseFd = -1;
    bool ready_ = false;
};

// Each test gets its own folder, and everything the run touches is redirected into it. dir is
// declared first because the settings and paths are built from it, and installer comes before host
// because host is constructed with it.
class ProductInstallerTest : public ::testing::Test {
protected:
    ProductInstallerTest()
        : registry("WIN32_STANDIN_REGISTRY", dir / "registry"),
          home("HOME", dir / "home"),
          config("XDG_CONFIG_HOME", dir / "home/.config"),
          step("DEMO_INSTALLER_STEP_MS", "20"),
          argsFile("DEMO_INSTALLER_ARGS_FILE", dir / "installer-args"),
          elevator("WIN32_STANDIN_ELEVATOR", dir / "elevator"),
          declines("DECLINES", "0"),
          count("COUNT", dir / "prompts"),
          exitCode("DEMO_INSTALLER_EXIT_CODE", "") {
        // Lets other users enter the folder: one test has the installed product started as uid
        // 65534 from beneath it.
        chmod(dir.Path().c_str(), 0755);
        WriteDecliningElevator(dir / "elevator");
        CopyDemoInstaller(installFile);

        host.inputs.installFile = Wide(installFile);
        // Taken from the file as copied here, so a later change to its bytes makes the digest
        // check fail.
        host.inputs.expectedMd5 = Md5HexOfFile(Wide(installFile));
        host.inputs.installPath = Wide(installPath);
        host.inputs.desktopShortcut = true;
        // The blank and the quote are there on purpose: the installer must receive this as
        // "opt.1x".
        host.inputs.option = "opt.1 \"x";
        host.inputs.source = "web-2";
        host.inputs.productName = "Clipvane";
        host.inputs.mainExe = L"Clipvane64.exe";
    }

    // The recorded arguments are NUL-terminated, so blanks, quotes and line breaks within an
    // argument do not split it.
    std::vector<std::string> InstallerArguments() {
        return SplitNulList(ReadFile(dir / "installer-args"));
    }
    bool InstallerRan() { return access((dir / "installer-args").c_str(), F_OK) == 0; }

    TempDir dir;
    ScopedEnv registry, home, config, step, argsFile, elevator, declines, count, exitCode;
    const std::string installFile = dir / "ClipvaneOfflineSetup.exe";
    const std::string installPath = dir / "Program Files/Clip vane";
    ProductInstaller installer;
    TestInstallHost host{installer};
};

TEST_F(ProductInstallerTest, ChoicesReachTheInstallerAsSeparateArgumentsAndItInstalls) {
    installer.RunProductInstaller(host);

    // The path follows /install_path without a separator and stays one argument despite its
    // blanks. The progress channel's name is the MD5 text of the product name.
    EXPECT_EQ(
        InstallerArguments(),
        (std::vector<std::string>{
            "/start_mode_online", "/very_silent", "/output_progress:" + Md5HexOfText("Clipvane"),
            "/desktop", "/install_path" + installPath, "/option:opt.1x", "/source:web-2"}));
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
    EXPECT_EQ(host.results[0].name, "NoError");
    EXPECT_TRUE(host.results[0].thankYouShown);
    EXPECT_EQ(host.finishPages, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_EQ(host.thankYouShown, 1);
    EXPECT_EQ(host.installDone, 1);
    EXPECT_TRUE(host.progressComplete);
    EXPECT_EQ(host.animationStage, 3);
    EXPECT_EQ(host.page, 2);
    EXPECT_EQ(host.autoRunApp, 0);
    EXPECT_EQ(host.closedByButton, 0);
    EXPECT_EQ(host.startReports, 1);
    // Compared with the other tests: the last byte is 1 where a prompt was declined, the second
    // where the user chose to go on after that, and the third where the installer was started in
    // the end.
    EXPECT_EQ(std::vector<BYTE>(host.uacRecord, host.uacRecord + 5),
              (std::vector<BYTE>{1, 0, 1, 1, 0}));

    // The installer's "pos:" texts moved the progress, up to its final value. The block is
    // read without a lock while the installer rewrites it, so a torn read may show a
    // passing step back; it never shows a value out of range.
    std::vector<int> progress = host.Progress();
    ASSERT_FALSE(progress.empty());
    for (int value : progress) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 1000);
    }
    EXPECT_EQ(progress.back(), 1000);

    EXPECT_EQ(access((installPath + "/Clipvane64.exe").c_str(), X_OK), 0);
    EXPECT_EQ(access((installPath + "/uninstall.exe").c_str(), X_OK), 0);
    EXPECT_EQ(access((dir / "home/Desktop/Clipvane.desktop").c_str(), F_OK), 0);

    const std::string keyName = GetUninstallKeyName("", "Clipvane", true);
    std::string location;
    EXPECT_TRUE(GetInstallLocation(keyName, location));
    EXPECT_EQ(location, installPath);
    // Starts with a value that the installer does not write, so the 1 below must come from the
    // registry.
    DWORD flag = 0xFFFFFFFF;
    EXPECT_TRUE(GetUninstallValue(keyName, "cfg_flag", flag));
    EXPECT_EQ(flag, 1u);
}

// A block of the channel's name that another process made is not ours: it is neither
// cleared nor read, and the installation goes on without progress under the same name.
TEST_F(ProductInstallerTest, ChannelThatAlreadyExistsIsNoChannel) {
    // The channel is tried alone first, within a scope of its own. Both its object and the first
    // stranger are gone before a second stranger takes the same name for the full run.
    const std::wstring name = ProductInstaller::ProgressChannelName("Clipvane");
    {
        StrangersBlock stranger(name, "pos:999");
        ASSERT_TRUE(stranger.Ready());
        ProgressChannel channel;
        EXPECT_FALSE(channel.CreateProgressChannel(name));
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(channel.ReadProgressText(), "");
        EXPECT_EQ(stranger.Text(), "pos:999");
    }
    StrangersBlock stranger(name, "pos:999");
    ASSERT_TRUE(stranger.Ready());
    installer.RunProductInstaller(host);
    // Seven arguments, as in an ordinary run: the installer is still given the channel's name,
    // although nobody reads progress from it.
    ASSERT_EQ(InstallerArguments().size(), 7u);
    EXPECT_EQ(InstallerArguments()[2], "/output_progress:" + Md5HexOfText("Clipvane"));
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
    // No step was ever read, not even the stranger's 999, and still the progress ends as complete.
    EXPECT_EQ(host.Progress(), std::vector<int>{});
    EXPECT_TRUE(host.progressComplete);
}

TEST_F(ProductInstallerTest, PathEndingInABackslashStaysOneArgument) {
    // The blank forces quotes around the argument, and a single backslash before the closing quote
    // would escape that quote. /source:web-2 would then run into the path, which is what the exact
    // list below rules out.
    const std::string path = dir / "Program Files/odd \\";
    host.inputs.installPath = Wide(path);
    // Without the shortcut and the option, /desktop and /option disappear altogether instead of
    // being passed empty, which leaves five arguments.
    host.inputs.desktopShortcut = false;
    host.inputs.option.clear();
    installer.RunProductInstaller(host);
    EXPECT_EQ(InstallerArguments(),
              (std::vector<std::string>{"/start_mode_online", "/very_silent",
                                        "/output_progress:" + Md5HexOfText("Clipvane"),
                                        "/install_path" + path, "/source:web-2"}));
}

TEST_F(ProductInstallerTest, QuoteInThePathIsRefusedBeforeAnyLaunch) {
    // Put between quotes as it stands, this path would end its own argument early and add /desktop
    // as one more.
    host.inputs.installPath = Wide(dir / "a\" /desktop \"b");
    installer.RunProductInstaller(host);
    EXPECT_FALSE(InstallerRan());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find(L"\""), std::wstring::npos);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_FALSE(host.results[0].succeeded);
    EXPECT_EQ(host.page, IInstallHost::kRetryPage);
    // The refusal comes before elevation is even tried, so the user sees no prompt for it.
    EXPECT_EQ(host.uacRecord[kUacAttempted], 0);
}

TEST_F(ProductInstallerTest, DeclinedPromptAsksAndContinueRetries) {
    // The elevator script counts its calls from 0 and declines while the count is below DECLINES:
    // calls 0 and 1 are declined and call 2 is granted. It stores the count plus one each time, so
    // the file ends at 3.
    ScopedEnv twice("DECLINES", "2");
    // One answer for each declined prompt; the granted third one asks nothing.
    host.answers = {IInstallHost::kFirstButton, IInstallHost::kFirstButton};
    installer.RunProductInstaller(host);
    EXPECT_EQ(host.questionBoxes, 2);
    EXPECT_FALSE(host.lastQuestion.empty());
    EXPECT_EQ(ReadFile(dir / "prompts"), "3\n");
    EXPECT_EQ(host.startReports, 3);
    EXPECT_TRUE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
    EXPECT_EQ(std::vector<BYTE>(host.uacRecord, host.uacRecord + 5),
              (std::vector<BYTE>{1, 1, 1, 1, 1}));
}

TEST_F(ProductInstallerTest, DeclinedPromptAndAbortCloses) {
    ScopedEnv always("DECLINES", "100");
    // Any declined prompt leads to a question; this answer is not the first button, so there is no
    // second try.
    host.answers = {1630};
    installer.RunProductInstaller(host);
    EXPECT_EQ(host.questionBoxes, 1);
    EXPECT_FALSE(InstallerRan());
    EXPECT_EQ(host.closedByButton, 1);
    EXPECT_EQ(host.page, 2);
    EXPECT_EQ(host.installDone, 0);
    EXPECT_TRUE(host.installFileCleared);
    // Giving up is not reported as a failed installation: no result is recorded, and the window
    // closes instead of showing the retry page.
    EXPECT_TRUE(host.results.empty());
    EXPECT_EQ(std::vector<BYTE>(host.uacRecord, host.uacRecord + 5),
              (std::vector<BYTE>{1, 0, 0, 1, 1}));
}

TEST_F(ProductInstallerTest, FailingInstallerIsAFailedInstallation) {
    // The installer does run here, and its exit code of 7 becomes the code of the result, under
    // the name kExitCodeName.
    ScopedEnv fail("DEMO_INSTALLER_EXIT_CODE", "7");
    // Asked for on purpose, to show that a failed installation does not start the product even
    // then.
    host.inputs.runAfterInstall = true;
    installer.RunProductInstaller(host);
    EXPECT_TRUE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_FALSE(host.results[0].succeeded);
    EXPECT_EQ(host.results[0].code, 7);
    EXPECT_EQ(host.results[0].name, ProductInstaller::kExitCodeName);
    EXPECT_TRUE(host.finishPages.empty());
    EXPECT_FALSE(host.progressComplete);  // installSucceeded stays 0: nothing to start
    EXPECT_EQ(host.autoRunApp, 0);
    EXPECT_EQ(host.closedByButton, 0);
    EXPECT_EQ(host.messages.size(), 1u) << "the user is told";
    EXPECT_EQ(host.page, IInstallHost::kRetryPage);
}

TEST_F(ProductInstallerTest, FileChangedAfterItsCheckIsNotLaunched) {
    // The temporary stream is closed at the end of this statement, so the added bytes are on disk
    // before the run. The digest in host.inputs still belongs to the shorter file.
    std::ofstream(installFile, std::ios::app) << "tampered";
    installer.RunProductInstaller(host);
    EXPECT_FALSE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_FALSE(host.results[0].succeeded);
    EXPECT_EQ(host.results[0].code, ProductInstaller::kChangedFileCode);
    EXPECT_EQ(host.results[0].name, "CheckHashError");
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.page, IInstallHost::kRetryPage);
}

TEST_F(ProductInstallerTest, NoThankYouPageAfterAnUpdate) {
    // The first value of the finish page's pair follows this flag: true in the ordinary run, false
    // here.
    host.isNew = false;
    installer.RunProductInstaller(host);
    EXPECT_EQ(host.finishPages, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_EQ(host.thankYouShown, 0);
}

TEST_F(ProductInstallerTest, ElevatedInstallerStartsTheProductAsTheDesktopUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const uid_t nobody = 65534;
    testsupport::DesktopUserProcess shell(nobody);
    ScopedEnv direct("WIN32_STANDIN_ELEVATOR", "");  // root: runas starts it directly
    // pkexec sets this variable to the uid of the user who called it, which is how an elevated
    // setup can learn whose desktop it serves.
    ScopedEnv desktopUser("PKEXEC_UID", std::to_string(nobody));
    mkdir((dir / "record").c_str(), 0777);
    // The mode given to mkdir is cut down by the umask, so it is set again here. The product runs
    // as uid 65534 and has to create its record in this folder.
    chmod((dir / "record").c_str(), 0777);
    ScopedEnv record("DEMO_PRODUCT_RECORD", dir / "record/product.txt");
    host.inputs.runAfterInstall = true;

    installer.RunProductInstaller(host);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
    EXPECT_EQ(host.autoRunApp, 1);
    EXPECT_EQ(host.closedByButton, 1);
    // The product runs on its own after the installer run has returned, so its record may appear a
    // little later.
    ASSERT_TRUE(WaitForFile(dir / "record/product.txt"));
    const std::string text = ReadFile(dir / "record/product.txt");
    EXPECT_NE(text.find("uid=65534\n"), std::string::npos) << text;
    // Option and source are each passed in several spellings, and the option has lost its blank
    // and quote in every one of them.
    EXPECT_NE(
        text.find(
            "arg=--installmode\narg=--runapp\narg=--option\narg=opt.1x\narg=/uimodule=opt.1x\n"
            "arg=--module=opt.1x\narg=--ui-module=opt.1x\narg=--installsource\narg=web-2\n"
            "arg=/source=web-2\narg=--source=web-2\n"),
        std::string::npos)
        << text;
}

TEST(UninstallEntryTest, KeyNameAndTheEntryThroughThe32BitView) {
    TempDir dir;
    ScopedEnv registry("WIN32_STANDIN_REGISTRY", dir / "registry");
    // The product name gets the suffix " (x64)" when the last argument is true, while a given key
    // name is returned as it is.
    EXPECT_EQ(GetUninstallKeyName("", "Clipvane", true), "Clipvane (x64)");
    EXPECT_EQ(GetUninstallKeyName("Clipvane Key", "Clipvane", false), "Clipvane Key");

    const std::string keyName = "Clipvane (x64)";
    DWORD flag = 0xFFFFFFFF;
    EXPECT_FALSE(GetUninstallValue(keyName, "cfg_flag", flag));
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(flag, 0xFFFFFFFFu);

    // Neither key: the WOW6432Node entry is made, empty, and counts as found.
    std::string location = "unchanged";
    EXPECT_TRUE(GetInstallLocation(keyName, location));
    EXPECT_EQ(location, "");

    // The first key, opened by a 32-bit process, is the WOW6432Node one.
    HKEY key = nullptr;
    const std::string path = std::string(kUninstallRoot) + keyName;
    // No view flag is passed, so the call goes to the 32-bit view, where the two lookups below
    // must find what is written.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char folder[] = "/opt/Clipvane";
    // The size of REG_SZ data includes the ending NUL, which sizeof on the array counts.
    RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                   sizeof(folder));
    DWORD two = 2;
    RegSetValueExA(key, "cfg_flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof(two));
    RegCloseKey(key);
    EXPECT_TRUE(GetInstallLocation(keyName, location));
    EXPECT_EQ(location, "/opt/Clipvane");
    EXPECT_TRUE(GetUninstallValue(keyName, "cfg_flag", flag));
    EXPECT_EQ(flag, 2u);

    HKEY native = nullptr;
    // In the 64-bit view the plain path must be missing and the WOW6432Node path present. Together
    // the two opens prove where the entry really went.
    EXPECT_NE(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &native),
        ERROR_SUCCESS);
    const std::string wowPath = std::string(kUninstallRootWow64) + keyName;
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, wowPath.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &native),
        ERROR_SUCCESS);
    RegCloseKey(native);
}

}  // namespace

namespace {

// As root, the product must not simply be started with the setup's own rights: with no desktop
// user to be found, there is no token and RunProduct returns false.
TEST(ShellLaunchTest, ElevatedWithoutADesktopUserStartsNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "only an elevated setup needs the desktop user";
    EXPECT_TRUE(IsUserAdmin());
    ScopedEnv pkexec("PKEXEC_UID", "");
    ScopedEnv sudo("SUDO_UID", "");
    EXPECT_EQ(GetShellUserToken(), nullptr);
    TempDir dir;
    EXPECT_FALSE(RunProduct(dir.WPath(), L"demo-product", " --installmode", "", ""));
}

}  // namespace

TEST_F(ProductInstallerTest, ReleaseProvedByItsChunkDigestsIsLaunched) {
    // The download accepts a file whose every 1 MiB chunk matches its digest even when the
    // manifest's whole-file digest is wrong; the check before the launch keeps that rule.
    const std::string data = ReadFile(installFile);
    // The last chunk is cut to what remains: a file of 2.5 MiB gives two chunks of 1048576 bytes
    // and one of 524288.
    for (size_t at = 0; at < data.size(); at += 1048576) {
        const size_t n = std::min<size_t>(1048576, data.size() - at);
        host.inputs.expectedChunkMd5.push_back(Md5HexOfText(data.substr(at, n)));
    }
    host.inputs.expectedMd5 = std::string(32, '0');
    installer.RunProductInstaller(host);
    EXPECT_TRUE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
}

TEST_F(ProductInstallerTest, FileIsHeldFromItsCheckUntilTheLaunchHasBegun) {
    // The elevation prompt is the moment between check and launch: a second process tries
    // to overwrite the checked file and to put another one in its place, then the prompt
    // starts what is at the path.
    const std::string other = dir / "other.exe";
    // Writes "swapped" where the demo installer would record its arguments, so the trace file
    // tells which of the two ran.
    WriteFile(other, "#!/bin/sh\necho swapped > \"$DEMO_INSTALLER_ARGS_FILE\"\n");
    const std::string probe = ShareProbePath();
    // Replaces the fixture's elevator. $1 is the path about to be launched; the outcome of each
    // attempt goes into a file of its own, and exec "$@" then goes on with the launch as a granted
    // prompt would.
    WriteScript(dir / "elevator", "\"" + probe + "\" write \"$1\" '#!/bin/sh' > \"" + dir / "overwrite" +
                                      "\"\n\"" + probe + "\" rename \"" + other + "\" \"$1\" > \"" +
                                      dir / "rename" + "\"\nexec \"$@\"\n");
    installer.RunProductInstaller(host);
    EXPECT_EQ(ReadFile(dir / "overwrite"), "error 13\n");
    EXPECT_EQ(ReadFile(dir / "rename"), "error 5\n");
    // The verified bytes are what ran.
    ASSERT_TRUE(InstallerRan());
    EXPECT_NE(ReadFile(dir / "installer-args"), "swapped\n");
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
    // Once the launch has begun, the file is the user's again.
    EXPECT_EQ(RunShareProbe({"rename", installFile, dir / "moved.exe"}), "ok");
}

TEST_F(ProductInstallerTest, InstallerInALinkedFolderStartsAsTheFileItself) {
    // A Downloads folder redirected through a link (Wine's user folders are links to the
    // home folder): the checked file is started by its own path, not refused.
    const std::string real = dir / "redirected";
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    // Only the place changes, not the bytes, so the digest taken by the fixture still holds.
    ASSERT_EQ(rename(installFile.c_str(), (real + "/ClipvaneOfflineSetup.exe").c_str()), 0);
    ASSERT_EQ(symlink(real.c_str(), (dir / "Downloads").c_str()), 0);
    // Qualified because this test stands outside the unnamed namespace: a plain Wide would find
    // both that namespace's function and the one in testsupport.
    host.inputs.installFile = testsupport::Wide(dir / "Downloads/ClipvaneOfflineSetup.exe");
    installer.RunProductInstaller(host);
    EXPECT_TRUE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);
}

TEST_F(ProductInstallerTest, LinkInPlaceOfTheInstallerIsNotLaunched) {
    // The link leads to the genuine file, but what a link leads to can change after the
    // check: only the file itself is started.
    const std::string genuine = dir / "genuine.exe";
    ASSERT_EQ(rename(installFile.c_str(), genuine.c_str()), 0);
    // The bytes behind the link still match the expected digest, so the refusal can only come from
    // the link itself. It is reported with the same code as a changed file.
    ASSERT_EQ(symlink(genuine.c_str(), installFile.c_str()), 0);
    installer.RunProductInstaller(host);
    EXPECT_FALSE(InstallerRan());
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_FALSE(host.results[0].succeeded);
    EXPECT_EQ(host.results[0].code, ProductInstaller::kChangedFileCode);
    EXPECT_EQ(host.page, IInstallHost::kRetryPage);
}
