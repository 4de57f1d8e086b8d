// render-pages OUTDIR [LANGUAGE-ID]: opens the real setup window in a private home
// (temporary Documents, registry and temporary folder), brings it into each page and
// state and writes the window's picture of each as a PNG. The statistics reports go to
// a loopback port that refuses them, so nothing leaves the machine.
#include "app/ClipvaneProductConfig.h"
#include "app/ProductConfig.h"
#include "app/SetupEntry.h"
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "setup/WebsiteSmallDownloader.h"
#include "skin/SkinMessageBox.h"
#include "tests/support/RefusingPort.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kTotal = 200u << 20;

class ToolConfig : public ClipvaneProductConfig {
public:
    explicit ToolConfig(std::string base) : base(std::move(base)) {}
    std::string GetStatsUrl() const override { return base + "/api/common_json_post/"; }
    std::string GetUserInfoHost() const override { return base; }
    std::string GetUserInfoTestHost() const override { return base; }

private:
    std::string base;
};

// The private home: its Documents folder holds the debug settings that choose the
// language, and the log the dialog writes.
std::string MakePrivateHome(int language) {
    char pattern[] = "/tmp/render-pages-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) return "";
    std::string home = made;
    std::filesystem::create_directories(home + "/Documents");
    std::ofstream(home + "/Documents/QelDebugConfig.ini")
        << "[root]\nsetup_test_language=" << language << "\n";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    setenv("WIN32_STANDIN_REGISTRY", (home + "/registry").c_str(), 1);
    return home;
}

class PageShooter {
public:
    PageShooter(HWND hwnd, SetupDlg& dialog, std::string folder)
        : hwnd(hwnd), dialog(dialog), folder(std::move(folder)) {}

    bool ShootWindow(HWND window, const char* name) {
        platform::PumpUntil([] { return false; }, 150);
        const std::string path = folder + "/" + name + ".png";
        bool saved = platform::SaveWindowPng(window, path.c_str());
        std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
        ok = ok && saved;
        return saved;
    }

    bool Shoot(const char* name) {
        dialog.OnPaint();
        platform::PumpUntil([] { return false; }, 150);
        dialog.OnPaint();
        platform::PumpMessages();
        const std::string path = folder + "/" + name + ".png";
        bool saved = platform::SaveWindowPng(hwnd, path.c_str());
        std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
        ok = ok && saved;
        return saved;
    }

    void Download(int percent) {
        PaintInputs in;
        in.page = 1;
        in.downloadPercent = percent;
        in.hasDownloader = true;
        in.total = kTotal;
        in.received = static_cast<uint32_t>(double(kTotal) * percent / 100.0);
        in.downloadStartTick = GetTickCount() - 40000;
        dialog.SetPaintInputsForTesting(&in);
        dialog.SetPage(1);
        Shoot(("download-" + std::to_string(percent)).c_str());
    }

    void Installation(int progress) {
        PaintInputs in;
        in.page = 1;
        in.downloadFinished = true;
        in.animationStage = 1;
        in.installProgress = progress;
        dialog.SetDownloadFinishedForTesting(true);
        dialog.SetPaintInputsForTesting(&in);
        dialog.SetPage(1);
        // The reveal disc grows a pixel a frame: enough frames to reach its size.
        for (int frame = 0; frame < 300; ++frame) {
            dialog.StepAnimationForTesting(1, progress);
            dialog.OnPaint();
        }
        Shoot(("install-" + std::to_string(progress / 10)).c_str());
    }

    bool ok = true;

private:
    HWND hwnd;
    SetupDlg& dialog;
    std::string folder;
};

void RenderAll(HWND hwnd, SetupDlg& dialog, const std::string& folder) {
    PageShooter shooter(hwnd, dialog, folder);
    KillTimer(hwnd, SetupDlg::kCountdownTimer);
    for (int tick = 0; tick < 3; ++tick) SendMessageW(hwnd, WM_TIMER, SetupDlg::kCountdownTimer, 0);
    shooter.Shoot("welcome-countdown");
    SendMessageW(hwnd, WM_COMMAND, 1615, 0);
    platform::PumpUntil([] { return false; }, 200);
    shooter.Shoot("custom-open");
    SendMessageW(hwnd, WM_COMMAND, 1616, 0);  // the licence not accepted: install disabled
    shooter.Shoot("custom-declined");
    SendMessageW(hwnd, WM_COMMAND, 1616, 0);
    // Enabling keeps the disabled look until the pointer next moves, as a hand's would.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    SendMessageW(hwnd, WM_COMMAND, 1615, 0);
    platform::PumpUntil([] { return false; }, 200);
    // As the install button leaves them once the installation starts.
    dialog.Controls().Find("customToggle")->SetVisible(false);
    dialog.Controls().CaptionLine()->SetVisible(false);
    for (int percent : {0, 30, 62, 100}) shooter.Download(percent);
    dialog.SetPaintInputsForTesting(nullptr);
    dialog.SetPage(3);
    shooter.Shoot("retry");
    shooter.Installation(500);
    dialog.SetPaintInputsForTesting(nullptr);
    dialog.SetProgress(1, 0);  // the installation ended: the product can be started
    dialog.SetPage(2);
    shooter.Shoot("finish");
    if (!shooter.ok) std::fprintf(stderr, "render-pages: some pictures were not written\n");
}

// The keyboard's focus mark on every control it reaches, and in the closing question.
PageShooter* boxShooter = nullptr;

void CALLBACK ShootQuestion(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND box = SkinMessageBox::LiveWindow();
    if (box == nullptr) return;
    boxShooter->ShootWindow(box, "focus-question-no");
    platform::PressKey(box, VK_TAB);
    boxShooter->ShootWindow(box, "focus-question-close");
    platform::PressKey(box, VK_ESCAPE);
}

void RenderFocus(HWND hwnd, SetupDlg& dialog, const std::string& folder) {
    PageShooter shooter(hwnd, dialog, folder);
    KillTimer(hwnd, SetupDlg::kCountdownTimer);
    shooter.Shoot("focus-none");
    const char* welcome[] = {"customToggle", "minimizeButton", "closeButton", "installButton"};
    for (const char* name : welcome) {
        platform::PressKey(hwnd, VK_TAB);
        shooter.Shoot((std::string("focus-") + name).c_str());
    }
    platform::PressKey(hwnd, VK_TAB);
    platform::PressKey(hwnd, VK_SPACE);  // Custom opens the options
    platform::PumpUntil([] { return false; }, 200);
    const char* panel[] = {"licenseCheck",         "licenseLink",     "pathEdit",  "browseButton",
                           "desktopShortcutCheck", "startAfterCheck", "joinCheck", "programLink",
                           "minimizeButton",       "closeButton"};
    for (const char* name : panel) {
        platform::PressKey(hwnd, VK_TAB);
        shooter.Shoot((std::string("focus-panel-") + name).c_str());
    }
    boxShooter = &shooter;
    SetTimer(nullptr, 0, 400, ShootQuestion);
    platform::PressKey(hwnd, VK_ESCAPE);
    // A click hides the mark again.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
    shooter.Shoot("focus-after-click");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render-pages OUTDIR [LANGUAGE-ID, e.g. 0x0407] [--focus]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int language = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 0)) : 0x0409;
    std::filesystem::create_directories(folder);
    const std::string home = MakePrivateHome(language);
    if (home.empty() || !platform::DisplayAvailable()) {
        std::fprintf(stderr, "render-pages: needs a display and a temporary folder\n");
        return 1;
    }
    testsupport::RefusingPort refusing;
    SetProductConfigForTesting(
        std::make_shared<ToolConfig>("http://127.0.0.1:" + std::to_string(refusing.Port())));

    StoreSetupDialog(new WebsiteSmallDownloader());
    HWND hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(SetupDlg::kTemplateId), nullptr,
                                   SetupDialogProc, 0);
    SetupDlg* dialog = CurrentSetupDialog();
    int status = 1;
    if (hwnd != nullptr && dialog != nullptr) {
        ShowWindow(hwnd, SW_SHOW);
        platform::PumpUntil([] { return false; }, 300);
        if (argc > 3 && std::string(argv[3]) == "--focus") {
            RenderFocus(hwnd, *dialog, folder);
        } else {
            RenderAll(hwnd, *dialog, folder);
        }
        status = 0;
    }
    // Its threads end with it (the refused reports give up after their attempts).
    delete TakeSetupDialog();
    if (hwnd) DestroyWindow(hwnd);
    std::filesystem::remove_all(home);
    return status;
}
