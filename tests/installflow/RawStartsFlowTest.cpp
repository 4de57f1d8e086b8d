// The texts the setup window hands to the shell and to process creation, as the
// stand-in's process record keeps them before any splitting: the offline installer's
// parameters, the thank-you page and the product started from the finish page.
#include "app/AnsiText.h"
#include "app/ProductConfig.h"
#include "tests/installflow/FlowFixture.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/ProcessRecord.h"

#include <filesystem>
#include <memory>

namespace flowtest {
namespace {

class RawStartsTest : public FlowTest {
protected:
    RawStartsTest()
        : recordSetting("WIN32_STANDIN_PROCESS_RECORD", dir / "shared/process-record"),
          sharedProductRecord("DEMO_PRODUCT_RECORD", dir / "shared/product.txt") {
        // Written by the product, which an elevated setup starts as the desktop user.
        std::filesystem::create_directories(dir / "shared");
        chmod((dir / "shared").c_str(), 0777);
        if (geteuid() == 0) {
            desktopUser = std::make_unique<testsupport::DesktopUserProcess>(kNobody);
            pkexecUid = std::make_unique<ScopedEnv>("PKEXEC_UID", std::to_string(kNobody));
        }
    }

    static constexpr uid_t kNobody = 65534;
    ScopedEnv recordSetting, sharedProductRecord;
    std::unique_ptr<testsupport::DesktopUserProcess> desktopUser;
    std::unique_ptr<ScopedEnv> pkexecUid;
    testsupport::ProcessRecord record{dir / "shared/process-record"};
};

TEST_F(RawStartsTest, InstallerThankYouPageAndProductGetTheirExactTexts) {
    REQUIRE_DISPLAY();
    ServeManifest();
    Open(installPath);
    testsupport::WriteFile(DownloadTarget(), ReadFile(offline));
    Command(kStartAfter);  // unticked: the finish page waits with its start button
    Command(kInstall);
    ASSERT_TRUE(UntilFinished());
    ASSERT_EQ(dialog->InstallSucceeded(), 1);

    auto calls = record.Calls();
    ASSERT_EQ(calls.size(), 2u) << ReadFile(record.Path());
    EXPECT_EQ(calls[0].Call(), "ShellExecuteExW");
    EXPECT_EQ(calls[0].Get("verb"), "runas");
    EXPECT_EQ(calls[0].Get("file"), DownloadTarget());
    EXPECT_EQ(calls[0].Get("parameters"),
              "/start_mode_online /very_silent /output_progress:" + Md5HexOfText("Clipvane") +
                  " /desktop /install_path\"" + installPath + "\"");
    EXPECT_EQ(calls[0].Get("show"), std::to_string(SW_HIDE));
    EXPECT_FALSE(calls[0].Has("directory"));

    // The thank-you page: the address alone, shown normally; elevated, the desktop shell
    // opens it as the desktop user.
    ASSERT_TRUE(installtest::WaitForFile(UrlsFile()));
    const std::string opened = ReadFile(UrlsFile());
    if (geteuid() == 0) {
        EXPECT_EQ(calls[1].Call(), "CreateProcessWithTokenW");
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        EXPECT_EQ(calls[1].Get("commandLine"), "\"" + WideToAnsi(windows) + "/explorer.exe\" \"" +
                                                   opened.substr(0, opened.size() - 1) + "\"");
        EXPECT_FALSE(calls[1].Has("directory"));
    } else {
        EXPECT_EQ(calls[1].Call(), "ShellExecuteW");
        EXPECT_EQ(calls[1].Get("verb"), "open");
        EXPECT_EQ(calls[1].Get("file") + "\n", opened);
        EXPECT_FALSE(calls[1].Has("parameters"));
        EXPECT_FALSE(calls[1].Has("directory"));
        EXPECT_EQ(calls[1].Get("show"), std::to_string(SW_SHOWNORMAL));
    }

    // The finish page's start button.
    Command(kInstall);
    ASSERT_TRUE(installtest::WaitForFile(dir / "shared/product.txt"));
    calls = record.Calls();
    ASSERT_EQ(calls.size(), 3u) << ReadFile(record.Path());
    auto config = GetProductConfig();
    const std::string exe =
        installPath + "/" + (dialog->X64Mode() ? config->GetMainExe64() : config->GetMainExe());
    if (geteuid() == 0) {
        EXPECT_EQ(calls[2].Call(), "CreateProcessWithTokenW");
        EXPECT_FALSE(calls[2].Has("application"));
        EXPECT_EQ(calls[2].Get("commandLine"), "\"" + exe + "\"  --installmode");
        EXPECT_EQ(calls[2].Get("logonFlags"), std::to_string(LOGON_WITH_PROFILE));
        EXPECT_EQ(calls[2].Get("creationFlags"), std::to_string(NORMAL_PRIORITY_CLASS));
    } else {
        EXPECT_EQ(calls[2].Call(), "ShellExecuteW");
        EXPECT_EQ(calls[2].Get("verb"), "open");
        EXPECT_EQ(calls[2].Get("file"), exe);
        EXPECT_EQ(calls[2].Get("parameters"), " --installmode");
        EXPECT_EQ(calls[2].Get("show"), std::to_string(SW_SHOWNORMAL));
    }
    // The product runs in its install folder.
    EXPECT_EQ(calls[2].Get("directory"), installPath);
}

}  // namespace
}  // namespace flowtest
