// Runs the real setup dialog the way the executable does (the modal dialog from its
// template with the entry's dialog procedure) on the test's main thread, while a
// driver thread acts as the user. The environment is a temporary home, registry and
// temporary folder, and the statistics go to a loopback stats-server.
#pragma once

#include "app/SetupEntry.h"
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "setup/WebsiteSmallDownloader.h"
#include "skin/SkinMessageBox.h"
#include "tests/support/StatsServer.h"
#include "tests/support/StatsTestConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace setupdlgtest {

constexpr int kWidth = 622;
constexpr int kHeight = 405;
constexpr int kBoxWidth = 480;
constexpr int kBoxHeight = 225;
constexpr unsigned kWaitMs = 20000;

inline LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Polls from a worker thread until `done` holds or the time is up.
template <typename F>
bool WaitFor(F done, unsigned timeoutMs = kWaitMs) {
    for (unsigned waited = 0; waited < timeoutMs; waited += 5) {
        if (done()) return true;
        Sleep(5);
    }
    return done();
}

// Runs `work` on the dialog's thread, through the controller's own hand-over message.
inline void RunOnUi(HWND hwnd, std::function<void()> work) {
    SendMessageW(hwnd, SetupDlg::kRunOnUiMessage, 0, reinterpret_cast<LPARAM>(&work));
}

// A click whose command may open a modal box: posted, so the driver is not blocked.
inline void PostClick(HWND hwnd, int x, int y) {
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, Point(x, y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, y));
}

inline void SendClick(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(x, y));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, y));
}

inline HWND WaitForBox(unsigned timeoutMs = kWaitMs) {
    HWND box = nullptr;
    WaitFor([&] { return (box = SkinMessageBox::LiveWindow()) != nullptr; }, timeoutMs);
    return box;
}

// Answers the two-button question box with its first ("Yes") or second button.
inline void AnswerBox(HWND box, bool first) {
    SendClick(box, first ? kBoxWidth - 170 : kBoxWidth - 60, kBoxHeight - 27);
}

inline int WindowHeight(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect.bottom - rect.top;
}

class IsolatedSetup : public ::testing::Test {
protected:
    IsolatedSetup()
        : config(server.StatsUrl(), server.BaseUrl()),
          homeEnv("HOME", home.Path()),
          configEnv("XDG_CONFIG_HOME", home / ".config"),
          tmpEnv("TMPDIR", temp.Path()),
          registryEnv("WIN32_STANDIN_REGISTRY", home / "registry"),
          languageEnv("LC_ALL", "en_US.UTF-8") {}

    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    }

    std::string LogPath() const { return home / "Documents/Clipvane/Clipvane/Log/install.log"; }

    // The statistics documents the server received, as JSON texts.
    std::vector<std::string> StatsDocuments() {
        std::vector<std::string> out;
        for (const CJsonObject& record : server.Records()) {
            std::string route;
            record.Get("route", route);
            CJsonObject doc;
            if (route == "stats" && record.Get("json_data", doc)) out.push_back(doc.ToString());
        }
        return out;
    }

    testsupport::StatsServer server;
    testsupport::ScopedStatsConfig config;
    testsupport::TempDir home;
    testsupport::TempDir temp;
    testsupport::ScopedEnv homeEnv, configEnv, tmpEnv, registryEnv, languageEnv;
};

// The controller on a real window: the install worker is replaced, so no download runs.
class SetupDialogTest : public IsolatedSetup {
protected:
    ~SetupDialogTest() override {
        if (dialog) dialog->StopWork();
        dialog.reset();
    }

    // Runs the dialog modally here; `drive` gets the window on the driver thread. When
    // `drive` returns with the dialog still open, the dialog is ended without closing.
    void Run(const std::function<void(HWND, WebsiteSmallDownloader&)>& drive) {
        auto* created = new WebsiteSmallDownloader();
        created->SetInstallWorkerForTesting([this] { workerRuns.fetch_add(1); });
        StoreSetupDialog(created);
        std::thread driver([&] {
            HWND hwnd = nullptr;
            bool shown = WaitFor([&] {
                hwnd = created->GetHwnd();
                return hwnd != nullptr && IsWindowVisible(hwnd);
            });
            EXPECT_TRUE(shown) << "the setup window did not open";
            if (shown) drive(hwnd, *created);
            if (hwnd && !created->Closing()) EndDialog(hwnd, 0);
        });
        DialogBoxParamW(nullptr, MAKEINTRESOURCEW(SetupDlg::kTemplateId), nullptr, SetupDialogProc,
                        0);
        driver.join();
        if (dialog) dialog->StopWork();
        dialog.reset(TakeSetupDialog());
    }

    std::atomic<int> workerRuns{0};
    std::unique_ptr<SetupDlg> dialog;
};

}  // namespace setupdlgtest
