#include "app/SetupEntry.h"

#include "app/AppInstance.h"
#include "app/DebugSettings.h"
#include "app/ILog.h"
#include "app/InstallLogPath.h"
#include "setup/WebsiteSmallDownloader.h"
#include "skin/InfoViewDlg.h"
#include "skin/WndShadow.h"
#include "sysinfo/WindowsVersion.h"

#include <atomic>
#include <memory>

namespace {

constexpr char kSetupVersion[] = "1.0.6.0";

std::atomic<SetupDlg*> holder{nullptr};
// The shadow of the run's window lives in RunSetup: its destructor uses the shadow and
// window tables, which are made on first use and so would go before a process-wide
// object at exit.
std::atomic<CWndShadow*> setupShadow{nullptr};

int LogSink(const char* text) {
    AppendLogLine(text);
    return 1;
}

}  // namespace

void StoreSetupDialog(SetupDlg* dialog) {
    std::unique_ptr<SetupDlg> old(holder.exchange(dialog));
    if (old) old->StopWork();
}

SetupDlg* CurrentSetupDialog() { return holder.load(); }

SetupDlg* TakeSetupDialog() { return holder.exchange(nullptr); }

INT_PTR CALLBACK SetupDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWndShadow* shadow = setupShadow.load()) shadow->Attach(hwnd);
    SetupDlg* dialog = holder.load();
    return dialog ? dialog->HandleMessage(hwnd, message, wParam, lParam) : 0;
}

int RunSetup(HINSTANCE instance) {
    GetLog()->Init(InstallLogPath());
    GetLog()->SetSink(LogSink);
    WriteLog("Setup Init. Version %s", kSetupVersion);
    WriteLog(Is64BitSystem() ? "System Mode : x64" : "System Mode : x86");
    if (ReadDebugSetting(L"setup_test_mode") == 1) WriteLog("Test Mode : true\n");
    if (ReadDebugSetting(L"show_info_view") == 1) OpenInfoView();
    CoInitialize(nullptr);
    SetAppInstance(instance);
    CWndShadow::InitializeShadows(instance);
    CWndShadow shadow;
    setupShadow = &shadow;
    StoreSetupDialog(new WebsiteSmallDownloader());
    DialogBoxParamW(instance, MAKEINTRESOURCEW(SetupDlg::kTemplateId), nullptr, SetupDialogProc, 0);
    setupShadow = nullptr;
    // The dialog's threads end with it; nothing after the dialog needs it.
    std::unique_ptr<SetupDlg> dialog(TakeSetupDialog());
    if (dialog) dialog->StopWork();
    dialog.reset();
    CloseInfoView();
    CoUninitialize();
    return 0;
}
