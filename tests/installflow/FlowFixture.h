// The real setup window driven through whole installations: a loopback mirror serving
// the demo offline installer, a loopback statistics server, the resource table's
// manifests replaced by one for that mirror, and stand-in scripts for the elevation
// prompt and the browser. Everything the flow writes goes into one temporary folder.
#pragma once

#include "app/AppInstance.h"
#include "app/ILog.h"
#include "app/ProductConfig.h"
#include "install/FileDigest.h"
#include "platform/resource/ResourceTable.h"
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "setup/WebsiteSmallDownloader.h"
#include "skin/SkinMessageBox.h"
#include "stats/CJsonObject.h"
#include "tests/install/ProcessFixture.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/ManifestTool.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/StatsServer.h"
#include "tests/support/StatsTestConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace flowtest {

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::Wide;

// The setup dialog with its outcome fields readable.
class FlowDlg : public WebsiteSmallDownloader {
public:
    static inline std::atomic<FlowDlg*> current{nullptr};
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        FlowDlg* dialog = current.load();
        return dialog ? dialog->HandleMessage(hwnd, message, wParam, lParam) : 0;
    }

    HWND Window() const { return hwnd; }
    int InstallProgress() const { return installProgress; }
    int InstallSucceeded() const { return installSucceeded; }
    bool InstallDone() const { return installDone; }
    bool ThankYouShown() const { return thankYouShown; }
    bool DownloadSucceeded() const { return downloadSucceeded; }
    bool X64Mode() const { return x64Mode; }
    std::vector<BYTE> UacRecord() const {
        std::vector<BYTE> bytes;
        for (const auto& b : uacRecord) bytes.push_back(b.load());
        return bytes;
    }
    bool InstallButtonEnabled() {
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        auto* button = controls.InstallButton();
        return button != nullptr && button->IsEnabled();
    }
};

class FlowTest : public ::testing::Test {
protected:
    // Commands of the window.
    static constexpr WPARAM kClose = 1612, kInstall = 1614, kStartAfter = 1631;

    FlowTest()
        : home("HOME", dir / "home"),
          configHome("XDG_CONFIG_HOME", dir / "home/.config"),
          dataHome("XDG_DATA_HOME", dir / "home/.local/share"),
          tmp("TMPDIR", dir.Path()),
          language("LC_ALL", "en_US.UTF-8"),
          programFiles("ProgramW6432", dir / "Program Files"),
          registry("WIN32_STANDIN_REGISTRY", dir / "registry"),
          elevator("WIN32_STANDIN_ELEVATOR", dir / "elevator"),
          opener("WIN32_STANDIN_URL_OPENER", dir / "opener"),
          step("DEMO_INSTALLER_STEP_MS", "20"),
          argsFile("DEMO_INSTALLER_ARGS_FILE", dir / "installer-args"),
          exitCode("DEMO_INSTALLER_EXIT_CODE", ""),
          productRecord("DEMO_PRODUCT_RECORD", dir / "product.txt"),
          declines("DECLINES", "0"),
          prompts("COUNT", dir / "prompts"),
          hold("HOLD", ""),
          statsConfig(stats.StatsUrl(), stats.BaseUrl()) {
        chmod(dir.Path().c_str(), 0755);
        mkdir((dir / "home").c_str(), 0755);
        mkdir((dir / "home/Documents").c_str(), 0755);
        // The prompt: declined DECLINES times, then granted; with HOLD set it stays up
        // until that file exists, as a user who has not answered yet.
        installtest::WriteScript(
            dir / "elevator",
            "n=$(cat \"$COUNT\" 2>/dev/null || echo 0)\necho $((n + 1)) > \"$COUNT\"\n"
            "if [ -n \"$HOLD\" ]; then i=0; while [ ! -e \"$HOLD\" ] && [ $i -lt 600 ]; do "
            "sleep 0.1; i=$((i + 1)); done; fi\n"
            "[ \"$n\" -lt \"$DECLINES\" ] && exit 126\nexec \"$@\"\n");
        // An elevated setup opens pages as the desktop user, whose opener writes here.
        mkdir((dir / "web").c_str(), 0777);
        chmod((dir / "web").c_str(), 0777);
        installtest::WriteScript(dir / "opener",
                                 "printf '%s\\n' \"$1\" >> \"" + UrlsFile() + "\"\n");
        if (geteuid() == 0) {
            shellUser = std::make_unique<testsupport::DesktopUserProcess>(kShellUser);
            shellUid = std::make_unique<ScopedEnv>("PKEXEC_UID", std::to_string(kShellUser));
        }
        // The mirror serves the demo installer as the offline installer.
        installtest::CopyDemoInstaller(offline);
        SetAppInstance(GetModuleHandleW(nullptr));
        GetLog()->Init(Wide(logPath));
    }

    // The web pages opened, one address a line.
    std::string UrlsFile() const { return dir / "web/urls"; }

    ~FlowTest() override {
        CloseAndDestroy();
        platform::ClearResourceOverrides();
    }

    // The mirrors and the manifest of the resource table (both variants).
    void ServeManifest(std::vector<MirrorServer::Mirror> mirrorList,
                       const std::vector<std::string>& options = {}) {
        mirrors = std::make_unique<MirrorServer>(offline, std::move(mirrorList));
        const std::string manifest = testsupport::MakeManifest(offline, mirrors->Urls(), options);
        ASSERT_FALSE(manifest.empty());
        platform::OverrideResource("xml", 501, manifest);
        platform::OverrideResource("xml", 502, manifest);
    }
    void ServeManifest() { ServeManifest({MirrorServer::Mirror{"127.0.0.2"}}); }

    // Opens the window with the install path typed into its path field.
    void Open(const std::string& installPath) {
        dialog = new FlowDlg();
        FlowDlg::current = dialog;
        hwnd = CreateDialogParamW(GetAppInstance(), MAKEINTRESOURCEW(SetupDlg::kTemplateId),
                                  nullptr, FlowDlg::Proc, 0);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        platform::PumpMessages();
        if (!installPath.empty()) dialog->Controls().WritePath(Wide(installPath));
    }

    void Command(WPARAM id) { SendMessageW(hwnd, WM_COMMAND, id, 0); }

    // Pumps the window until `done` (generous: the flow sleeps 3 s on purpose).
    template <typename F>
    bool Until(F done, unsigned ms = 60000) {
        return platform::PumpUntil(done, ms);
    }
    bool UntilPage(int page) {
        return Until([&] { return dialog->Page() == page; });
    }

    // The finish page after a hand-off, reached with the installation decided (or given up).
    bool UntilFinished() {
        return Until(
            [&] { return dialog->Page() == 2 && (dialog->InstallDone() || dialog->Closing()); });
    }

    // Closes the window with its close button (from the finish or retry page: no
    // question), which sends the close report before the dialog ends.
    void CloseByButton() {
        if (dialog == nullptr || dialog->Closing()) return;
        Command(kClose);
        Until([&] { return dialog->Closing() && !IsWindowVisible(hwnd); }, 60000);
    }

    void CloseAndDestroy() {
        if (dialog == nullptr) return;
        if (!dialog->Closing() && (dialog->Page() == 2 || dialog->Page() == 3)) CloseByButton();
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        platform::PumpMessages();
        dialog->StopWork();
        delete dialog;
        FlowDlg::current = nullptr;
        dialog = nullptr;
    }

    // The statistics records posted so far: the document's "install" member of each.
    std::vector<CJsonObject> InstallRecords() {
        std::vector<CJsonObject> out;
        for (const CJsonObject& post : stats.Records()) {
            std::string route;
            post.Get("route", route);
            if (route != "stats") continue;
            CJsonObject document, install;
            post.Get("json_data", document);
            document.Get("install", install);
            out.push_back(install);
        }
        return out;
    }
    static std::string Text(const CJsonObject& doc, const std::string& key) {
        std::string text = "<absent>";
        doc.Get(key, text);
        return text;
    }
    static int Number(const CJsonObject& doc, const std::string& key) {
        int32_t number = -1;
        doc.Get(key, number);
        return number;
    }

    std::string Logged() { return ReadFile(logPath); }
    bool InstallerRan() { return access((dir / "installer-args").c_str(), F_OK) == 0; }
    std::vector<std::string> InstallerArguments() {
        return installtest::SplitNulList(ReadFile(dir / "installer-args"));
    }
    // Where the download lands: Downloads beside Documents, then the product's folders.
    std::string DownloadTarget() {
        return dir / "home/Downloads/Clipvane/Clipvane/Clipvane(" + dialog->Header().Version() +
               ").exe";
    }

    // The skinned box once it shows and paints; null when none came.
    static HWND WaitForPaintedBox() {
        HWND box = nullptr;
        for (int i = 0; i < 6000 && (box = SkinMessageBox::LiveWindow()) == nullptr; ++i) Sleep(10);
        if (box == nullptr) return nullptr;
        for (int i = 0; i < 1000 && SkinMessageBox::PaintersRunning() == 0; ++i) Sleep(2);
        return box;
    }

    // Answers the skinned box once it shows: the question box (600 x 260) by its first
    // or second button, the message box (480 x 225) by its only one.
    std::thread AnswerSkinnedBox(bool first, bool question = true) {
        return std::thread([first, question] {
            HWND box = WaitForPaintedBox();
            if (box == nullptr) return;
            const int x = !question ? 480 / 2 : first ? 600 - 170 : 600 - 60;
            const int y = question ? 260 - 27 : 225 - 27;
            const LPARAM at = MAKELPARAM(x, y);
            SendMessageW(box, WM_MOUSEMOVE, 0, at);
            SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(box, WM_LBUTTONUP, 0, at);
        });
    }

    TempDir dir;
    const std::string offline = dir / "offline-installer.bin";
    const std::string logPath = dir / "install.log";
    const std::string installPath = dir / "Program Files/Clip vane";
    ScopedEnv home, configHome, dataHome, tmp, language, programFiles, registry, elevator, opener,
        step, argsFile, exitCode, productRecord, declines, prompts, hold;
    // Elevated (root), the desktop user's processes stand for its shell.
    static constexpr uid_t kShellUser = 65534;
    std::unique_ptr<testsupport::DesktopUserProcess> shellUser;
    std::unique_ptr<ScopedEnv> shellUid;
    testsupport::StatsServer stats;
    testsupport::ScopedStatsConfig statsConfig;
    std::unique_ptr<MirrorServer> mirrors;
    FlowDlg* dialog = nullptr;
    HWND hwnd = nullptr;
};

#define REQUIRE_DISPLAY()                                                \
    do {                                                                 \
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display"; \
    } while (0)

}  // namespace flowtest
