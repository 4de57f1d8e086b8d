// How an attempt ends when something other than the download goes wrong, through the real
// setup window: an installer that fails tells the user and offers "Try Again", which
// installs from the verified file already on disk; an install folder that cannot be made
// and a download folder path too long for the system are refused before anything is
// fetched. Also which manifest the 64-bit product loads, and how long the record says
// the download took.
#include "lang/Language.h"
#include "tests/installflow/FlowFixture.h"
#include "setup/InstallLocation.h"
#include "tests/support/RefusingPort.h"

#include <sys/statfs.h>

#include <cstdio>
#include <mutex>

namespace flowtest {
namespace {

// The window, with every message it shows through the hand-off recorded.
class RecordingDlg : public FlowDlg {
public:
    void ShowMessageBox(const std::wstring& title, const std::wstring& message) override {
        {
            std::lock_guard<std::mutex> guard(messagesLock);
            messages.push_back(message);
        }
        FlowDlg::ShowMessageBox(title, message);
    }
    std::vector<std::wstring> Messages() {
        std::lock_guard<std::mutex> guard(messagesLock);
        return messages;
    }

private:
    std::mutex messagesLock;
    std::vector<std::wstring> messages;
};

// A counter of a mirror's statistics text ({"requests":n,"ranges":n,...}).
long Counter(const std::string& stats, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = stats.find(key);
    return at == std::string::npos ? -1 : std::atol(stats.c_str() + at + key.size());
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class InstallOutcomeTest : public FlowTest {
protected:
    void OpenRecording(const std::string& path) {
        recording = new RecordingDlg();
        dialog = recording;
        FlowDlg::current = dialog;
        hwnd = CreateDialogParamW(GetAppInstance(), MAKEINTRESOURCEW(SetupDlg::kTemplateId),
                                  nullptr, FlowDlg::Proc, 0);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        platform::PumpMessages();
        if (!path.empty()) dialog->Controls().WritePath(Wide(path));
    }

    // Answers the one-button box once it shows, keeping its picture (0x00RRGGBB, rows
    // from the top) taken while it is up.
    std::thread AnswerMessageBox(std::vector<uint32_t>* picture) {
        return std::thread([picture] {
            HWND box = WaitForPaintedBox();
            if (box == nullptr) return;
            Sleep(300);
            int width = 0, height = 0;
            platform::GetWindowPixels(box, *picture, width, height);
            if (width != SkinMessageBox::kDefaultWidth) picture->clear();
            const LPARAM at = MAKELPARAM(480 / 2, 225 - 27);
            SendMessageW(box, WM_MOUSEMOVE, 0, at);
            SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(box, WM_LBUTTONUP, 0, at);
        });
    }

    // Dark pixels in the message's rows, between the title bar and the button row, right
    // of the icon: the text.
    static int TextPixels(const std::vector<uint32_t>& picture) {
        const int width = SkinMessageBox::kDefaultWidth, height = SkinMessageBox::kDefaultHeight;
        if (picture.size() != static_cast<size_t>(width) * height) return 0;
        int dark = 0;
        for (int y = 40; y < height - 60; ++y) {
            for (int x = 60; x < width - 10; ++x) {
                const uint32_t p = picture[static_cast<size_t>(y) * width + x];
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) ++dark;
            }
        }
        return dark;
    }

    long MirrorRequests(const char* counter) { return Counter(mirrors->Stats(0), counter); }

    RecordingDlg* recording = nullptr;
    const std::string exitCodeFile = dir / "installer-exit-code";
    ScopedEnv exitCodeSetting{"DEMO_INSTALLER_EXIT_CODE_FILE", exitCodeFile};
};

TEST_F(InstallOutcomeTest, FailedInstallerTellsWhereTheLogIsAndTryAgainInstallsWithoutDownloading) {
    REQUIRE_DISPLAY();
    ServeManifest();
    OpenRecording(installPath);
    Command(kStartAfter);  // stay on the finish page at the end
    testsupport::WriteFile(exitCodeFile, "1");
    std::vector<uint32_t> box;
    std::thread user = AnswerMessageBox(&box);
    Command(kInstall);
    const bool retry = Until([&] { return dialog->Page() == 3 && dialog->InstallDone(); });
    user.join();
    ASSERT_TRUE(retry) << Logged();

    // The failure, and where the log is, in the user's language.
    ASSERT_EQ(recording->Messages().size(), 1u);
    EXPECT_EQ(recording->Messages()[0], GetLangText(95) + L"\n" + Wide(logPath));
    EXPECT_NE(GetLangText(95).find(L"Clipvane"), std::wstring::npos);
    EXPECT_GT(TextPixels(box), 200) << "the box shows its text";
    EXPECT_EQ(dialog->InstallSucceeded(), 0);
    EXPECT_TRUE(dialog->InstallButtonEnabled()) << "Try Again";
    EXPECT_FALSE(testsupport::Exists(dir / "product.txt"));
    const long ranges = MirrorRequests("ranges");
    EXPECT_GT(ranges, 0);
    std::string log = Logged();
    EXPECT_NE(log.find("Install File FAILED exit code = 1.\n"), std::string::npos) << log;

    // The installer works again: "Try Again" hands the verified file over at once.
    std::remove(exitCodeFile.c_str());
    std::remove((dir / "installer-args").c_str());
    Command(kInstall);
    ASSERT_TRUE(UntilFinished()) << Logged();
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
    EXPECT_TRUE(InstallerRan());
    EXPECT_TRUE(dialog->Flags().alreadyDownloaded);
    EXPECT_EQ(MirrorRequests("ranges"), ranges) << "downloaded again";
    EXPECT_EQ(recording->Messages().size(), 1u);
    log = Logged();
    EXPECT_EQ(Count(log, "Download Finish Result : succeed(5).\n"), 2u) << log;
    EXPECT_EQ(Count(log, "Begin install...\n"), 2u) << log;

    CloseByButton();
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Text(records[1], "install_status"), "success");
}

TEST_F(InstallOutcomeTest, InstallFolderThatCannotBeMadeIsRefusedBeforeAnyRequest) {
    REQUIRE_DISPLAY();
    struct statfs proc {};
    if (statfs("/proc/self", &proc) != 0) GTEST_SKIP() << "no /proc";
    ServeManifest();
    Open("/proc/clipvane-check/Clipvane");
    std::thread user = AnswerSkinnedBox(true, false);
    Command(kInstall);  // the box is modal: this returns once it is answered
    user.join();
    EXPECT_EQ(dialog->Page(), 0);
    EXPECT_FALSE(InstallerRan());
    EXPECT_EQ(MirrorRequests("requests"), 0);
    const std::string log = Logged();
    EXPECT_NE(log.find("Install path refused: the folder cannot be created or written"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("OnBtnInstall(OnInstall)"), std::string::npos) << log;
    EXPECT_EQ(log.find("FreeSpace Info"), std::string::npos) << log;
}

TEST_F(InstallOutcomeTest, DownloadFolderPathTooLongIsRefusedBeforeAnyRequest) {
    REQUIRE_DISPLAY();
    ServeManifest();
    Open(dir / std::string(300, 'x'));
    // The message for an install path too long, as the window shows it.
    std::vector<uint32_t> pathTooLong;
    std::thread first = AnswerMessageBox(&pathTooLong);
    Command(kInstall);  // the box is modal: this returns once it is answered
    first.join();
    ASSERT_GT(TextPixels(pathTooLong), 200);

    // Downloads/Clipvane/Clipvane/Clipvane(<version>).exe beside Documents passes the
    // system's limit, while Documents itself does not; or the name fits, but not the
    // partial name (".part" appended) that the download is written under.
    const std::string name =
        "/Downloads/Clipvane/Clipvane/Clipvane(" + dialog->Header().Version() + ").exe";
    for (size_t length : {size_t{279}, size_t{MAX_PATH - 3}}) {
        SCOPED_TRACE(length);
        const std::string profile = dir / std::string(length - name.size() - dir.Path().size() - 1,
                                                      length > MAX_PATH ? 'p' : 'q');
        ASSERT_EQ((profile + name).size(), length);
        ScopedEnv deepHome("HOME", profile);
        ScopedEnv deepConfig("XDG_CONFIG_HOME", profile + "/.config");
        dialog->Controls().WritePath(Wide(installPath));
        std::vector<uint32_t> downloadTooLong;
        std::thread second = AnswerMessageBox(&downloadTooLong);
        Command(kInstall);
        second.join();
        EXPECT_TRUE(downloadTooLong == pathTooLong) << "the same message, entry 94";
        EXPECT_EQ(dialog->Page(), 0);
        EXPECT_FALSE(InstallerRan());
        EXPECT_EQ(MirrorRequests("requests"), 0);
        EXPECT_FALSE(testsupport::Exists(profile + "/Downloads"));
    }
    const std::string log = Logged();
    EXPECT_NE(log.find("Download path refused: too long, "), std::string::npos) << log;
    EXPECT_EQ(log.find("OnBtnInstall(OnInstall)"), std::string::npos) << log;
    EXPECT_EQ(InstallLocation::kPathTooLongEntry, 94);
}

// The shipped product is the 64-bit one: it must load manifest 502. Manifest 501 names a
// mirror that refuses every connection, so loading it fails the download.
TEST_F(InstallOutcomeTest, The64BitProductLoadsManifest502) {
    REQUIRE_DISPLAY();
    ServeManifest();
    testsupport::RefusingPort refusing;
    ASSERT_NE(refusing.Port(), 0);
    const std::string other = testsupport::MakeManifest(
        offline,
        {"http://127.0.0.1:" + std::to_string(refusing.Port()) + "/download/Clipvane.exe"});
    ASSERT_FALSE(other.empty());
    platform::OverrideResource("xml", 501, other);
    Open(installPath);
    ASSERT_TRUE(dialog->X64Mode());
    Command(kStartAfter);
    Command(kInstall);
    ASSERT_TRUE(Until([&] { return dialog->Page() == 3 || dialog->InstallDone(); }));
    ASSERT_TRUE(dialog->DownloadSucceeded()) << Logged();
    EXPECT_GT(MirrorRequests("ranges"), 0);
    ASSERT_TRUE(UntilFinished());
    EXPECT_EQ(dialog->InstallSucceeded(), 1);
}

// download_second runs from the start of the download to the controller's report, which
// comes after its two-second pause; the controller's own download seconds stop before.
TEST_F(InstallOutcomeTest, TheRecordsDownloadTimeIncludesThePauseBeforeTheReport) {
    REQUIRE_DISPLAY();
    ServeManifest();
    Open(installPath);
    Command(kStartAfter);
    Command(kInstall);
    ASSERT_TRUE(UntilFinished());
    EXPECT_FALSE(dialog->Flags().alreadyDownloaded);
    const int controllerSeconds = static_cast<int>(dialog->Flags().downloadSeconds);
    CloseByButton();
    std::vector<CJsonObject> records = InstallRecords();
    ASSERT_EQ(records.size(), 2u);
    const int recorded = Number(records[1], "download_second");
    EXPECT_GE(recorded, controllerSeconds + 2);
    EXPECT_LT(recorded, controllerSeconds + 10);
}

}  // namespace
}  // namespace flowtest
