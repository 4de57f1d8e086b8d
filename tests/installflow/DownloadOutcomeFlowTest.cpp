// Whole attempts through the setup window, from the install button to the page the
// download's outcome leads to: the hand-off, the retry page, the out-of-date message.
#include "lang/Language.h"
#include "tests/installflow/FlowFixture.h"

namespace flowtest {
namespace {

TEST_F(FlowTest, CompletedDownloadIsHandedToTheInstaller) {
    REQUIRE_DISPLAY();
    ServeManifest();
    Open(installPath);
    // A side file left from an earlier attempt goes when the download has ended.
    testsupport::WriteFile(DownloadTarget() + ".cfg", "stale");
    Command(kStartAfter);  // stay on the finish page
    Command(kInstall);
    ASSERT_TRUE(UntilFinished());

    EXPECT_TRUE(dialog->DownloadSucceeded());
    EXPECT_EQ(ReadFile(DownloadTarget()), ReadFile(offline));
    EXPECT_FALSE(testsupport::Exists(DownloadTarget() + ".cfg"));
    EXPECT_TRUE(InstallerRan());
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_EQ(dialog->InstallProgress(), 1000);
    EXPECT_TRUE(dialog->InstallButtonEnabled());
    EXPECT_EQ(dialog->Page(), 2);
    const std::string log = Logged();
    EXPECT_NE(log.find("Download Finish Result : succeed(5).\n"), std::string::npos);
    const size_t begin = log.find("Begin install...\n");
    EXPECT_NE(begin, std::string::npos);
    EXPECT_EQ(log.find("Download Failed."), std::string::npos);

    CloseByButton();
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Text(records[1], "install_status"), "success");
    EXPECT_EQ(Text(records[1], "close_way"), "botton");
}

TEST_F(FlowTest, FailedDownloadShowsTheRetryPageAndTryAgainStartsAnew) {
    REQUIRE_DISPLAY();
    // Both mirrors lost the file; their control port still answers.
    MirrorServer::Mirror dead{"127.0.0.2", "404"}, alsoDead{"127.0.0.3", "404"};
    ServeManifest({dead, alsoDead});
    Open(installPath);
    Command(kStartAfter);
    Command(kInstall);
    ASSERT_TRUE(UntilPage(3));
    EXPECT_FALSE(InstallerRan());
    EXPECT_FALSE(dialog->DownloadSucceeded());
    EXPECT_FALSE(platform::OpenMessageBox(nullptr, nullptr));
    EXPECT_NE(Logged().find("Download Failed. Show retry.\n"), std::string::npos);

    // The mirrors are back: "Try Again" is a new attempt with a new downloader.
    mirrors->SetFault(0, "none");
    mirrors->SetFault(1, "none");
    Command(kInstall);
    ASSERT_TRUE(UntilFinished()) << Logged();
    EXPECT_TRUE(dialog->DownloadSucceeded());
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_TRUE(InstallerRan());
}

TEST_F(FlowTest, ManifestTooNewShowsTheOutOfDateMessageThenTheRetryPage) {
    REQUIRE_DISPLAY();
    ServeManifest({MirrorServer::Mirror{"127.0.0.2"}}, {"--version", "2"});
    Open(installPath);
    // The box is modal and runs inside the window's loop: the user answers it from outside.
    std::wstring caption, text;
    std::atomic<int> pageWhileShown{-1};
    std::atomic<bool> windowEnabledWhileShown{true};
    std::thread user([&] {
        for (int i = 0; i < 6000 && !platform::OpenMessageBox(&caption, &text); ++i) Sleep(10);
        pageWhileShown = dialog->Page();
        windowEnabledWhileShown = IsWindowEnabled(hwnd) != FALSE;
        platform::AnswerMessageBox(IDOK);
    });
    Command(kInstall);
    const bool retry = UntilPage(3);
    user.join();
    ASSERT_TRUE(retry);
    EXPECT_EQ(caption, L"ERROR");
    EXPECT_EQ(text, GetLangText(46));
    EXPECT_EQ(pageWhileShown, 1);
    // Owned by the setup window, which takes no input while it is up.
    EXPECT_FALSE(windowEnabledWhileShown);
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    EXPECT_FALSE(InstallerRan());
    EXPECT_NE(Logged().find("Download Failed. App need update.\n"), std::string::npos);
}

TEST_F(FlowTest, FileAlreadyCompleteCountsAsOneSecondOfDownload) {
    REQUIRE_DISPLAY();
    ServeManifest();
    Open(installPath);
    testsupport::WriteFile(DownloadTarget(), ReadFile(offline));
    Command(kStartAfter);
    Command(kInstall);
    ASSERT_TRUE(UntilFinished());
    EXPECT_TRUE(dialog->Flags().alreadyDownloaded);
    EXPECT_EQ(dialog->Flags().downloadSeconds, 1u);
    EXPECT_EQ(dialog->InstallSucceeded(), 1);

    CloseByButton();
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    // The record's download phase ends when the controller reports it, after its
    // two-second pause; the controller's own figure above stays 1.
    const int seconds = Number(records[1], "download_second");
    EXPECT_GE(seconds, 2);
    EXPECT_LT(seconds, 10);
    EXPECT_EQ(Text(records[1], "download_time_string"), "00:00:0" + std::to_string(seconds));
}

}  // namespace
}  // namespace flowtest
