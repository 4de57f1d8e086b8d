// The hand-off to the offline installer as the setup window runs it: the installer's
// arguments, its progress on the window, the elevation prompt and its question box, the
// installer's exit code, the thank-you page and the product's start. The offline
// installer is already complete in the Downloads folder, so each run skips the transfer.
#include "app/ProductConfig.h"
#include "install/UninstallEntry.h"
#include "setup/FinishWebPages.h"
#include "stats/Base64.h"
#include "sysinfo/MachineId.h"
#include "tests/installflow/FlowFixture.h"
#include "tests/support/DesktopUserProcess.h"

#include <algorithm>
#include <cstring>

namespace flowtest {
namespace {

// Drives the setup window through complete, refused, declined, aborted and failed hand-offs, then
// checks the window's state against what each run leaves in files, log and install records. Tests
// open the window with OpenReady, send kInstall and poll until the window finishes, closes or
// offers another try. Environment settings are made before kInstall and last until the test's
// scope ends. Where a modal box is expected, a thread that answers it is started before the
// command and joined before the run's outcome is asserted.
class HandOffTest : public FlowTest {
protected:
    // Opens the window with the offline installer already downloaded.
    void OpenReady(const std::string& path, bool startAfter = false) {
        ServeManifest();
        Open(path);
        testsupport::WriteFile(DownloadTarget(), ReadFile(offline));
        // The box starts out ticked, so this command unticks it. The window then stays on the
        // finish page, where its state can be read, instead of starting the product and closing.
        if (!startAfter) Command(kStartAfter);
    }
    // Splits the recorded addresses at newlines. Text after the last newline is dropped, so "a\nb"
    // yields only "a", and a blank line yields an empty entry.
    std::vector<std::string> Urls() {
        std::vector<std::string> urls;
        std::string text = ReadFile(UrlsFile()), line;
        for (char c : text) {
            if (c != '\n') {
                line += c;
            } else {
                urls.push_back(line);
                line.clear();
            }
        }
        return urls;
    }
};

TEST_F(HandOffTest, ChoicesReachTheInstallerAsSeparateArgumentsAndTheThankYouPageOpens) {
    REQUIRE_DISPLAY();
    OpenReady(installPath);
    Command(kInstall);
    ASSERT_TRUE(UntilFinished());
    // The path follows its switch with no space and arrives as one argument, without the quotes
    // that surround it on the raw command line.
    EXPECT_EQ(InstallerArguments(),
              (std::vector<std::string>{"/start_mode_online", "/very_silent",
                                        "/output_progress:" + Md5HexOfText("Clipvane"), "/desktop",
                                        "/install_path" + installPath}));
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_TRUE(dialog->ThankYouShown());
    // The declined runs below differ from this in fixed places: decline and retry sets the second
    // and last bytes to 1, while decline and abort clears the third and sets the last.
    EXPECT_EQ(dialog->UacRecord(), (std::vector<BYTE>{1, 0, 1, 1, 0}));

    // The page of a new installation, with its parameters in their order.
    auto config = GetProductConfig();
    const std::string version = dialog->Header().Version();
    std::string digits = version;
    // Leaves the digits alone, so "1.2.3" becomes "123" for c_ver. The dotted form is still needed
    // for the end of the address.
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const std::string base = config->GetThankYouUrl();
    // The statistics server handed out a client token before the installation ended.
    const std::string token = GetStatsUserToken();
    // An empty token would make the log check at the end meaningless, because find("") returns 0
    // rather than npos.
    ASSERT_FALSE(token.empty());
    const std::string sys = dialog->X64Mode() ? "x64" : "x86";
    // The window's own parameters go between the base address and its existing query, and the
    // dotted version closes the text. A base of "page?a=1&v=" gives
    // "page?c_app_from=...&a=1&v=1.2.3". The base must contain a '?': without one, npos + 1 wraps
    // to 0 and the whole base would appear twice.
    const std::string expected =
        base.substr(0, base.find('?')) +
        "?c_app_from=official&c_bm=clipvane&c_app=clipvane&c_sys=" + sys +
        "&c_dt=popup&c_wh=install&c_ad=clipvane_clipvane_thankyou&c_ver=" + digits +
        "&client_m=" + UrlEncode(Base64Encode(GetMachineId())) + "&client_t=" + UrlEncode(token) +
        "&" + base.substr(base.find('?') + 1) + version;
    EXPECT_EQ(Urls(), std::vector<std::string>{expected});
    const std::string log = Logged();
    EXPECT_NE(log.find("ShowFinishWebPage bNewFlag(1)"), std::string::npos);
    EXPECT_NE(log.find("thankyou url: "), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST_F(HandOffTest, QuoteInThePathIsRefusedBeforeAnythingStarts) {
    REQUIRE_DISPLAY();
    // Placed between the quotes of the install_path switch, this path would end the quoting after
    // "a" and turn /desktop into an argument of its own.
    OpenReady(dir / "a\" /desktop \"b");
    std::thread user = AnswerSkinnedBox(true, false);
    Command(kInstall);  // the box is modal: this returns once it is answered
    user.join();
    EXPECT_EQ(dialog->Page(), 0);
    EXPECT_FALSE(InstallerRan());
    EXPECT_FALSE(testsupport::Exists(dir / "prompts"));
    EXPECT_NE(Logged().find("Install path refused"), std::string::npos);
}

TEST_F(HandOffTest, NoPageAfterAnUpdateAndTheEarlierChoicesComeFromThe32BitView) {
    REQUIRE_DISPLAY();
    // An earlier installation: its folder with the uninstaller and its entry, written
    // by a 32-bit process (the WOW6432Node branch), remembering "add plan" only.
    const std::string earlier = dir / "Program Files/Earlier Clip";
    // The folder, its uninstaller and the registry entry all have to exist before OpenReady,
    // because the window looks for an earlier installation as it opens.
    testsupport::WriteFile(earlier + "/uninstall.exe", "#!/bin/sh\n");
    const std::string keyName = GetUninstallKeyName("", "Clipvane", IsProduct64Bit());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstallRoot) + keyName).c_str(),
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the terminating NUL, which a REG_SZ value is expected to include.
    RegSetValueExA(key, "InstallLocation", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(earlier.c_str()),
                   static_cast<DWORD>(earlier.size() + 1));
    // With 2 the window ticks joinCheck and leaves desktopShortcutCheck clear, as checked below.
    DWORD flag = 2;
    RegSetValueExA(key, "cfg_flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flag),
                   sizeof(flag));
    RegCloseKey(key);

    OpenReady("");  // the path field keeps what the window found
    EXPECT_EQ(dialog->Controls().ReadPath(), Wide(earlier));
    EXPECT_FALSE(dialog->Controls().IsChecked("desktopShortcutCheck"));
    EXPECT_TRUE(dialog->Controls().IsChecked("joinCheck"));
    EXPECT_NE(Logged().find("Read Setup Cfg Flag : 2, root(" + keyName + "), key(cfg_flag).\n"),
              std::string::npos);

    Command(kInstall);
    ASSERT_TRUE(UntilFinished());
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_FALSE(dialog->ThankYouShown());
    EXPECT_FALSE(testsupport::Exists(UrlsFile()));
    EXPECT_NE(Logged().find("ShowFinishWebPage bNewFlag(0)"), std::string::npos);
    // No desktop box: the installer is not asked for a shortcut.
    EXPECT_EQ(InstallerArguments().at(3), "/install_path" + earlier);
}

TEST_F(HandOffTest, ProgressTextsMoveTheWindowsProgress) {
    REQUIRE_DISPLAY();
    // Holds the run at the prompt until the file "go" exists, which keeps the installer from
    // writing progress while the test does.
    ScopedEnv wait("HOLD", dir / "go");
    OpenReady(installPath);
    Command(kInstall);
    // The prompt is up: the channel exists and nothing else writes it yet.
    ASSERT_TRUE(Until([&] { return testsupport::Exists(dir / "prompts"); }));
    HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE,
                                      ProductInstaller::ProgressChannelName("Clipvane").c_str());
    ASSERT_NE(mapping, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    ASSERT_NE(view, nullptr);
    // The order matters, because a rejected text leaves the previous value standing. "pos:1001" is
    // above the full 1000 and keeps 500, as do a text without a colon, one without a number and
    // "a:b:c". "pos::7" is accepted despite the doubled colon, and shows that progress may also go
    // down.
    struct Case {
        const char* text;
        int progress;
    } cases[] = {{"pos:500", 500}, {"pos:1001", 500}, {"500", 500},
                 {"a:b:c", 500},   {"pos:", 500},     {"pos::7", 7}};
    for (const Case& c : cases) {
        // The copy below leaves out the NUL, so the cleared block supplies it. Without clearing,
        // "500" written over "pos:1001" would read "500:1001".
        std::memset(view, 0, 4096);
        std::memcpy(view, c.text, std::strlen(c.text));
        // SendMessageW returns after the window has handled the message, so the progress can be
        // checked at once without waiting for the real timer.
        SendMessageW(hwnd, WM_TIMER, SetupDlg::kProgressTimer, 0);
        EXPECT_EQ(dialog->InstallProgress(), c.progress) << c.text;
    }
    // A block without any NUL is read to its end only.
    std::memset(view, '7', 4096);
    SendMessageW(hwnd, WM_TIMER, SetupDlg::kProgressTimer, 0);
    // The 7 is left over from the last case: a block of sevens has no colon and is rejected.
    EXPECT_EQ(dialog->InstallProgress(), 7);
    std::memset(view, 0, 4096);
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    testsupport::WriteFile(dir / "go", "");
    ASSERT_TRUE(UntilFinished());
    EXPECT_EQ(dialog->InstallProgress(), 1000);
}

TEST_F(HandOffTest, DeclinedPromptAsksAndContinueRetries) {
    REQUIRE_DISPLAY();
    ScopedEnv once("DECLINES", "1");
    OpenReady(installPath);
    std::thread user = AnswerSkinnedBox(true);
    Command(kInstall);
    // The result is kept and asserted only after the join. A failing ASSERT returns from the test,
    // and destroying a thread that is still joinable ends the whole process.
    const bool finished = UntilFinished();
    user.join();
    ASSERT_TRUE(finished);
    // Two prompts were shown: the declined one and the one that Continue brought up.
    EXPECT_EQ(ReadFile(dir / "prompts"), "2\n");
    EXPECT_TRUE(InstallerRan());
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_EQ(dialog->UacRecord(), (std::vector<BYTE>{1, 1, 1, 1, 1}));
    EXPECT_FALSE(dialog->Closing());
}

TEST_F(HandOffTest, DeclinedPromptAndAbortClosesTheWindow) {
    REQUIRE_DISPLAY();
    // Far more declines than this run has prompts, so no prompt can succeed.
    ScopedEnv always("DECLINES", "100");
    OpenReady(installPath);
    std::thread user = AnswerSkinnedBox(false);
    Command(kInstall);
    const bool closed = Until([&] { return dialog->Closing() && !IsWindowVisible(hwnd); });
    user.join();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(InstallerRan());
    EXPECT_EQ(dialog->Page(), 2);
    EXPECT_FALSE(dialog->InstallDone());
    EXPECT_EQ(dialog->UacRecord(), (std::vector<BYTE>{1, 0, 0, 1, 1}));
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Text(records[1], "close_way"), "botton");
}

TEST_F(HandOffTest, FailingInstallerIsAFailedInstallation) {
    REQUIRE_DISPLAY();
    ScopedEnv fail("DEMO_INSTALLER_EXIT_CODE", "7");
    OpenReady(installPath, true);  // even with the start-after box ticked
    // The failure message, answered.
    std::thread user = AnswerSkinnedBox(true, false);
    Command(kInstall);
    // UntilFinished is not used here, since a failed run ends on page 3 with the installation done
    // and the button enabled for another try.
    const bool retry = Until([&] { return dialog->Page() == 3 && dialog->InstallDone(); });
    user.join();
    ASSERT_TRUE(retry) << Logged();
    EXPECT_TRUE(InstallerRan());
    EXPECT_EQ(dialog->InstallSucceeded(), 0);
    EXPECT_TRUE(dialog->InstallButtonEnabled()) << "Try Again";
    EXPECT_FALSE(dialog->ThankYouShown());
    EXPECT_FALSE(dialog->Closing());
    EXPECT_FALSE(testsupport::Exists(dir / "product.txt"));
    EXPECT_FALSE(testsupport::Exists(UrlsFile()));
    EXPECT_NE(Logged().find("Install File FAILED exit code = 7.\n"), std::string::npos);

    // The second install record is read after the window closes; it carries the outcome and the
    // exit code.
    CloseByButton();
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Text(records[1], "install_status"), "install_fail");
    EXPECT_EQ(Text(records[1], "install_last_error"), ProductInstaller::kExitCodeName);
    EXPECT_NE(Text(records[1], "detail_failure_reason").find('7'), std::string::npos)
        << Text(records[1], "detail_failure_reason");
}

TEST_F(HandOffTest, ElevatedSetupStartsTheProductAsTheDesktopUserAndCloses) {
    REQUIRE_DISPLAY();
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
    const uid_t nobody = 65534;
    testsupport::DesktopUserProcess shell(nobody);
    ScopedEnv direct("WIN32_STANDIN_ELEVATOR", "");  // root: runas starts it directly
    ScopedEnv desktopUser("PKEXEC_UID", std::to_string(nobody));
    mkdir((dir / "record").c_str(), 0777);
    // mkdir's mode is reduced by the umask, so chmod sets it again. The product runs as another
    // user and must be able to create its record here.
    chmod((dir / "record").c_str(), 0777);
    ScopedEnv record("DEMO_PRODUCT_RECORD", dir / "record/product.txt");
    OpenReady(installPath, true);
    Command(kInstall);
    // With the start-after box ticked the window closes by itself, so the test waits for that
    // rather than for the finish page.
    ASSERT_TRUE(Until([&] { return dialog->Closing() && !IsWindowVisible(hwnd); }));
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_TRUE(dialog->Flags().autoRunApp);
    // The product is a separate process and may write its record after the window has gone.
    ASSERT_TRUE(installtest::WaitForFile(dir / "record/product.txt"));
    const std::string text = ReadFile(dir / "record/product.txt");
    EXPECT_NE(text.find("uid=65534\n"), std::string::npos) << text;
    // A start made by the closing setup adds --runapp, while the finish page's start button passes
    // --installmode alone.
    EXPECT_NE(text.find("arg=--installmode\narg=--runapp\n"), std::string::npos) << text;
    EXPECT_NE(Logged().find("Finish and Close Setup!"), std::string::npos);
}

}  // namespace
}  // namespace flowtest
