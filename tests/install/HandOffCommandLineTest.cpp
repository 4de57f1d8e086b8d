// The exact texts the hand-off gives the shell and process creation for the offline
// installer and for the product: quotes, blanks and order, as the stand-in's process
// record keeps them before any splitting into arguments.
#include "install/FileDigest.h"
#include "install/ProductInstaller.h"
#include "install/ShellLaunch.h"
#include "setup/FinishWebPages.h"
#include "platform/win32.h"
#include "tests/install/ProcessFixture.h"
#include "tests/install/TestInstallHost.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/ProcessRecord.h"
#include "tests/support/TempDir.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace installtest;

namespace {

// Serves as user id and as group id, both for the desktop user's process and for the child that
// gives up root.
constexpr uid_t kNobody = 65534;

// Widens byte by byte, which is right for ASCII text; a multi-byte UTF-8 character would turn into
// several wide ones.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Holds the environment, the files and the host that each hand-off test starts from. Members are
// built in the order they are declared, so dir has to stay ahead of everything that takes a path
// from it, and it is removed last, after the environment variables are restored and the desktop
// user's process object is gone.
class HandOffCommandLineTest : public ::testing::Test {
protected:
    HandOffCommandLineTest()
        : registry("WIN32_STANDIN_REGISTRY", dir / "registry"),
          home("HOME", dir / "home"),
          config("XDG_CONFIG_HOME", dir / "home/.config"),
          step("DEMO_INSTALLER_STEP_MS", "5"),
          argsFile("DEMO_INSTALLER_ARGS_FILE", dir / "installer-args"),
          elevator("WIN32_STANDIN_ELEVATOR", dir / "elevator"),
          declines("DECLINES", "0"),
          count("COUNT", dir / "prompts"),
          exitCode("DEMO_INSTALLER_EXIT_CODE", ""),
          productRecord("DEMO_PRODUCT_RECORD", dir / "shared/product.txt"),
          recordSetting("WIN32_STANDIN_PROCESS_RECORD", dir / "shared/process-record") {
        // The product may run as the desktop user, and so may a de-elevated start.
        chmod(dir.Path().c_str(), 0755);
        std::filesystem::create_directories(dir / "shared");
        // Processes running under another user id write the call record and product.txt here, so
        // the folder is open to everyone.
        chmod((dir / "shared").c_str(), 0777);
        // The script reads DECLINES and COUNT from the environment; with DECLINES at 0 the first
        // prompt is accepted, and a test can override the number for its own scope.
        WriteDecliningElevator(dir / "elevator");
        CopyDemoInstaller(installFile);

        host.inputs.installFile = Wide(installFile);
        // The digest is taken from the copied file itself, so the installer's check of it passes
        // and the hand-off reaches the launch.
        host.inputs.expectedMd5 = Md5HexOfFile(Wide(installFile));
        host.inputs.installPath = Wide(installPath);
        host.inputs.productName = "Clipvane";
        host.inputs.mainExe = L"Clipvane64.exe";
    }

    // An elevated setup finds the desktop user through the shell's process.
    void ProvideDesktopUser() {
        // Without root the product is started through ShellExecuteW, which needs no other user's
        // token, so there is nothing to set up.
        if (geteuid() != 0) return;
        desktopUser = std::make_unique<DesktopUserProcess>(kNobody);
        // pkexec puts the id of the user who asked for elevation in this variable; here it names
        // the same user as the process above.
        pkexecUid = std::make_unique<ScopedEnv>("PKEXEC_UID", std::to_string(kNobody));
    }

    // The product's executable, as an installation leaves it.
    void InstallProduct() {
        std::filesystem::create_directories(installPath);
        // Goes up from the install folder to just below dir, here "Program Files/Clip vane" and
        // then "Program Files", so that the desktop user can enter each level whatever the umask
        // was. The loop ends only because installPath lies under dir.
        for (std::string at = installPath; at != dir.Path(); at = at.substr(0, at.rfind('/')))
            chmod(at.c_str(), 0755);
        std::filesystem::copy_file(DemoProduct(), exe,
                                   std::filesystem::copy_options::overwrite_existing);
        chmod(exe.c_str(), 0755);
    }

    // The progress channel's name is the MD5 of the product name, so this text must stay equal to
    // inputs.productName.
    const std::string channel = Md5HexOfText("Clipvane");
    // Common beginning of the installer's parameters; it uses channel and therefore has to be
    // declared after it.
    const std::string start = "/start_mode_online /very_silent /output_progress:" + channel;

    TempDir dir;
    ScopedEnv registry, home, config, step, argsFile, elevator, declines, count, exitCode;
    ScopedEnv productRecord, recordSetting;
    // Both pointers stay empty until ProvideDesktopUser fills them, and then live as long as the
    // test.
    std::unique_ptr<DesktopUserProcess> desktopUser;
    std::unique_ptr<ScopedEnv> pkexecUid;
    ProcessRecord record{dir / "shared/process-record"};
    // The blanks in this name and in both folders of installPath make a missing quote show up in
    // the recorded texts.
    const std::string installFile = dir / "Clipvane Offline Setup.exe";
    const std::string installPath = dir / "Program Files/Clip vane";
    const std::string exe = installPath + "/Clipvane64.exe";
    // Declared before host, which is built with a reference to it.
    ProductInstaller installer;
    TestInstallHost host{installer};
};

// Checks one elevated start of the offline installer. The file goes in its own field and so
// carries no quotes; only the install path inside the parameters does.
void ExpectInstallerCall(const RecordedCall& call, const std::string& file,
                         const std::string& parameters) {
    EXPECT_EQ(call.Get("verb"), "runas");
    EXPECT_EQ(call.Get("file"), file);
    EXPECT_EQ(call.Get("parameters"), parameters);
    EXPECT_EQ(call.Get("show"), std::to_string(SW_HIDE));
    EXPECT_FALSE(call.Has("directory"));
    // Other mask bits are left open. This one makes the shell return a process handle, without
    // which the hand-off could not wait for the installer.
    EXPECT_EQ(std::stoul(call.Get("mask")) & SEE_MASK_NOCLOSEPROCESS,
              static_cast<unsigned long>(SEE_MASK_NOCLOSEPROCESS));
}

// Runs the whole hand-off once per row. Characters outside the permitted set are dropped first,
// then the remaining text is judged by how it begins: opt.1 "x becomes opt.1x and is passed on,
// while a blank followed by .x becomes .x and is left out together with its switch.
TEST_F(HandOffCommandLineTest, OfflineInstallerGetsTheChoicesInOneExactText) {
    struct Case {
        bool desktop;
        const char* option;
        const char* source;
        const char* tail;  // after "/install_path" and the quoted path
    } cases[] = {
        {true, "", "", ""},
        {false, "", "", ""},
        {true, "opt.1 \"x", "web-2", " /option:opt.1x /source:web-2"},
        {false, "beta", "", " /option:beta"},
        {false, "", "mail_7", " /source:mail_7"},
        // A text that would read as a switch of its own is left out.
        {false, "--no-sandbox", "/x", ""},
        {false, " .x", "-y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + "|" + c.source + "|" + (c.desktop ? "desktop" : ""));
        // The record gathers calls across launches; removing it makes the count of one below refer
        // to this row alone.
        std::filesystem::remove(record.Path());
        // A new installer and host for each row keep results and page state of the previous run
        // out of the checks.
        ProductInstaller caseInstaller;
        TestInstallHost caseHost{caseInstaller};
        caseHost.inputs = host.inputs;
        caseHost.inputs.desktopShortcut = c.desktop;
        caseHost.inputs.option = c.option;
        caseHost.inputs.source = c.source;
        caseInstaller.RunProductInstaller(caseHost);

        const auto calls = record.Calls();
        ASSERT_EQ(calls.size(), 1u) << ReadFile(record.Path());
        ASSERT_EQ(calls[0].Call(), "ShellExecuteExW");
        // For the third row this gives the start text, then /desktop, /install_path with the
        // quoted path, /option:opt.1x and /source:web-2. No blank stands between /install_path and
        // its opening quote.
        ExpectInstallerCall(calls[0], installFile,
                            start + (c.desktop ? " /desktop" : "") + " /install_path\"" +
                                installPath + "\"" + c.tail);
        ASSERT_EQ(caseHost.results.size(), 1u);
        EXPECT_TRUE(caseHost.results[0].succeeded);
    }
}

// Two declined prompts and one accepted make three recorded calls. The two prepared answers press
// the first button, which asks again, and the parameters must not change or grow between attempts.
TEST_F(HandOffCommandLineTest, EveryAttemptAfterADeclinedPromptGivesTheSameText) {
    ScopedEnv twice("DECLINES", "2");
    host.inputs.desktopShortcut = true;
    host.inputs.source = "web";
    host.answers = {IInstallHost::kFirstButton, IInstallHost::kFirstButton};
    installer.RunProductInstaller(host);

    const auto calls = record.CallsOf("ShellExecuteExW");
    ASSERT_EQ(calls.size(), 3u);
    for (const RecordedCall& call : calls) {
        ExpectInstallerCall(call, installFile,
                            start + " /desktop /install_path\"" + installPath + "\" /source:web");
    }
}

// What an elevated setup gives process creation, and what an unelevated one gives the
// shell, for the product's executable and its arguments.
struct ProductStart {
    // Begins with a blank of its own, since the text is written to be appended to something.
    const char* arguments;
    const char* option;
    const char* source;
    const char* expected;  // the arguments text as handed over
};

// Each option or source that survives the filter is repeated under several switch spellings; one
// that is empty or refused adds nothing, not even a switch without a value. In the last row the
// quote is dropped from "-y first, and the -y that remains is then refused for its leading dash.
const ProductStart kProductStarts[] = {
    {" --installmode", "", "", " --installmode"},
    {" --installmode --runapp", "", "", " --installmode --runapp"},
    {" --installmode", "beta.2", "",
     " --installmode --option beta.2 /uimodule=beta.2 --module=beta.2 --ui-module=beta.2"},
    {" --installmode --runapp", "", "web 1",
     " --installmode --runapp --installsource web1 /source=web1 --source=web1"},
    {" --installmode", "o", "s",
     " --installmode --option o /uimodule=o --module=o --ui-module=o --installsource s "
     "/source=s --source=s"},
    {" --installmode", "--no-sandbox", ".x", " --installmode"},
    {" --installmode --runapp", "/x", "\"-y", " --installmode --runapp"},
};

// The product runs in its install folder, not in the setup's working folder.
std::string FolderOf(const std::string& exe) { return exe.substr(0, exe.rfind('/')); }

// Checks a start with the desktop user's token. No separate application name is given, so the
// quotes around the path are what keeps "Program Files" from being split at its blank.
void ExpectElevatedProductCall(const RecordedCall& call, const std::string& exe,
                               const std::string& arguments) {
    EXPECT_EQ(call.Call(), "CreateProcessWithTokenW");
    EXPECT_FALSE(call.Has("application"));
    // The arguments already begin with a blank, so two blanks follow the closing quote; the
    // comparison is exact and expects both.
    EXPECT_EQ(call.Get("commandLine"), "\"" + exe + "\" " + arguments);
    EXPECT_EQ(call.Get("logonFlags"), std::to_string(LOGON_WITH_PROFILE));
    EXPECT_EQ(call.Get("creationFlags"), std::to_string(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(call.Get("directory"), FolderOf(exe));
}

// Checks a start through the shell, where file and parameters are separate fields: the path has no
// quotes, and the parameters keep their leading blank.
void ExpectShellProductCall(const RecordedCall& call, const std::string& exe,
                            const std::string& arguments) {
    EXPECT_EQ(call.Call(), "ShellExecuteW");
    EXPECT_EQ(call.Get("verb"), "open");
    EXPECT_EQ(call.Get("file"), exe);
    EXPECT_EQ(call.Get("parameters"), arguments);
    EXPECT_EQ(call.Get("show"), std::to_string(SW_SHOWNORMAL));
    EXPECT_EQ(call.Get("directory"), FolderOf(exe));
}

// RunProduct in a child process that has given up root, as an unelevated setup runs.
bool RunProductUnelevated(const std::wstring& installPath, const ProductStart& start) {
    // The rights are given up in a child because a process that has set its user id away from root
    // cannot take it back, and later rows still need root.
    pid_t pid = fork();
    if (pid == 0) {
        // The order matters: changing groups needs root, so setuid comes last. _exit leaves
        // without running destructors or exit handlers, which would otherwise delete the parent's
        // temporary folder.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        _exit(
            RunProduct(installPath, L"Clipvane64.exe", start.arguments, start.option, start.source)
                ? 0
                : 1);
    }
    int status = 0;
    // True only for exit status 0; a failed fork, a signal, refused rights (2) and a failed start
    // (1) all give false.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// As root, each row is started twice, once with the desktop user's token and once from an
// unelevated child, and both must hand over the same arguments. Without root only the shell start
// can be checked.
TEST_F(HandOffCommandLineTest, ProductGetsItsArgumentsInOneExactText) {
    InstallProduct();
    ProvideDesktopUser();
    for (const ProductStart& c : kProductStarts) {
        SCOPED_TRACE(c.expected);
        std::filesystem::remove(record.Path());
        // A file left by the previous row would end the wait below before this row's product has
        // run.
        std::filesystem::remove(dir / "shared/product.txt");
        EXPECT_TRUE(
            RunProduct(Wide(installPath), L"Clipvane64.exe", c.arguments, c.option, c.source));
        auto calls = record.Calls();
        ASSERT_EQ(calls.size(), 1u) << ReadFile(record.Path());
        if (geteuid() == 0) {
            ExpectElevatedProductCall(calls[0], exe, c.expected);
        } else {
            ExpectShellProductCall(calls[0], exe, c.expected);
        }
        ASSERT_TRUE(WaitForFile(dir / "shared/product.txt")) << "the product ran";
        const std::string ran = ReadFile(dir / "shared/product.txt");
        // The line breaks on both sides make this match the whole line, so a longer folder that
        // merely begins with installPath does not pass.
        EXPECT_NE(ran.find("\ncwd=" + installPath + "\n"), std::string::npos) << ran;

        if (geteuid() != 0) continue;
        std::filesystem::remove(record.Path());
        EXPECT_TRUE(RunProductUnelevated(Wide(installPath), c));
        calls = record.Calls();
        ASSERT_EQ(calls.size(), 1u) << ReadFile(record.Path());
        ExpectShellProductCall(calls[0], exe, c.expected);
    }
}

// Takes the product start through the full hand-off instead of calling RunProduct directly. The
// order of the two records shows that the product follows the installer, and the same option and
// source appear in the different spelling each program expects.
TEST_F(HandOffCommandLineTest, ProductStartedAfterTheInstallationGetsTheRunAppText) {
    ProvideDesktopUser();
    host.inputs.runAfterInstall = true;
    host.inputs.option = "beta";
    host.inputs.source = "web";
    installer.RunProductInstaller(host);
    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_TRUE(host.results[0].succeeded);

    const auto calls = record.Calls();
    ASSERT_EQ(calls.size(), 2u) << ReadFile(record.Path());
    ExpectInstallerCall(calls[0], installFile,
                        start + " /install_path\"" + installPath + "\" /option:beta /source:web");
    const std::string arguments =
        " --installmode --runapp --option beta /uimodule=beta --module=beta --ui-module=beta "
        "--installsource web /source=web --source=web";
    if (geteuid() == 0) {
        ExpectElevatedProductCall(calls[1], exe, arguments);
    } else {
        ExpectShellProductCall(calls[1], exe, arguments);
    }
    // The product runs on its own after the hand-off returns; waiting for its file keeps the
    // temporary folder in place until it has written there.
    EXPECT_TRUE(WaitForFile(dir / "shared/product.txt")) << "the product ran";
}

// An elevated setup opens web pages in the desktop user's browser: the desktop shell,
// started with the shell's token, hands the address to the browser, which never runs
// with the setup's rights.
TEST_F(HandOffCommandLineTest, ElevatedSetupOpensWebPagesAsTheDesktopUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only an elevated setup opens pages through the shell";
    ProvideDesktopUser();
    // The shell's path in the expected command line is built from this variable.
    ScopedEnv windir("windir", dir / "Windows");
    ScopedEnv opener("WIN32_STANDIN_URL_OPENER", dir / "opener");
    const std::string opened = dir / "shared/opened";
    // The script writes under a temporary name and then renames, so the wait below cannot see a
    // half-written file.
    WriteScript(dir / "opener", "{ id -u; printf '%s\\n' \"$1\"; } > \"" + opened +
                                    ".tmp\" && mv \"" + opened + ".tmp\" \"" + opened + "\"\n");
    // The & would end a command if a command shell read the address unquoted; the opener must
    // receive it whole.
    const std::string address = "http://127.0.0.1/thankyou?c_app=clipvane&v=1.2";
    // ShellExecute's convention: values above 32 mean success.
    EXPECT_GT(OpenWebPage(address), 32);
    ASSERT_TRUE(WaitForFile(opened));
    // The first line is the user id the opener ran under, which shows that root's rights were not
    // passed on.
    EXPECT_EQ(ReadFile(opened), std::to_string(kNobody) + "\n" + address + "\n");
    const auto calls = record.Calls();
    ASSERT_EQ(calls.size(), 1u) << ReadFile(record.Path());
    EXPECT_EQ(calls[0].Call(), "CreateProcessWithTokenW");
    EXPECT_EQ(calls[0].Get("commandLine"),
              "\"" + (dir / "Windows/explorer.exe") + "\" \"" + address + "\"");
}

// A window of the shell's class whose process belongs to another login session is not
// our desktop: its user's token starts nothing. The setup runs in a login session of its
// own; the desktop user's processes are all elsewhere.
TEST_F(HandOffCommandLineTest, ShellOfAnotherSessionLendsNoToken) {
    if (geteuid() != 0) GTEST_SKIP() << "only an elevated setup borrows the shell's token";
    InstallProduct();
    ProvideDesktopUser();
    pid_t pid = fork();
    if (pid == 0) {
        // Setting the login user starts a new login session.
        std::ofstream("/proc/self/loginuid") << 0;
        // An unchanged session id means the system refused the new session. Status 77 carries that
        // to the parent, which skips the test instead of failing it.
        if (ReadFile("/proc/self/sessionid") ==
            ReadFile("/proc/" + std::to_string(getppid()) + "/sessionid"))
            _exit(77);
        HANDLE token = GetShellUserToken();
        const bool started =
            RunProduct(Wide(installPath), L"Clipvane64.exe", " --installmode", "", "");
        // Both must hold: no token is lent, and RunProduct reports failure rather than falling
        // back to a start with the setup's own rights.
        _exit(token == nullptr && !started ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to start a login session";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a token or a start from another session's shell";
    // The child's calls went to a file, so the parent can read them here. Together with the
    // missing product.txt they show that nothing was started, whatever the child reported.
    EXPECT_TRUE(record.CallsOf("CreateProcessWithTokenW").empty()) << ReadFile(record.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "shared/product.txt"));
}

}  // namespace
