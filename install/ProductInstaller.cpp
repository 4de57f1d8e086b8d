#include "install/ProductInstaller.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "install/FileDigest.h"
#include "install/HeldInstaller.h"
#include "install/InstallerCommandLine.h"
#include "install/ShellLaunch.h"
#include "lang/Language.h"

#include <memory>

namespace {

// The failure in the user's language, and where the log that tells more is.
std::wstring InstallFailedText() {
    std::wstring text = GetLangText(ProductInstaller::kInstallFailedEntry);
    const std::wstring log = GetLog()->Path();
    if (!log.empty()) text += L"\n" + log;
    return text;
}

// How often the wait for the offline installer looks whether the host wants to stop.
constexpr DWORD kStopCheckMs = 100;

// False when the host asked to stop first: the installer then runs on by itself.
bool WaitForInstaller(IInstallHost& host, HANDLE process) {
    while (WaitForSingleObject(process, kStopCheckMs) == WAIT_TIMEOUT)
        if (host.StopRequested()) return false;
    return true;
}

}  // namespace

std::wstring ProductInstaller::ProgressChannelName(const std::string& productName) {
    return AnsiToWide(Md5HexOfText(productName));
}

void ProductInstaller::RunProductInstaller(IInstallHost& host) {
    InstallInputs inputs = host.GetInstallInputs();
    const bool oldEntry = host.CheckOldUninstallEntry();
    const bool isNew = host.IsNewInstallEx(inputs.installPath);

    InstallerParameters parameters;
    parameters.channelName = ProgressChannelName(inputs.productName);
    channelCreated = channel.CreateProgressChannel(parameters.channelName);

    std::wstring pathProblem = CheckInstallPath(inputs.installPath);
    if (!pathProblem.empty()) {
        WriteLog("Install path refused: %s\n", WideToAnsi(inputs.installPath).c_str());
        Fail(host, inputs, pathProblem, ERROR_INVALID_NAME, kRefusedPathName);
        return;
    }
    parameters.installPath = inputs.installPath;
    parameters.desktopShortcut = inputs.desktopShortcut;
    parameters.option = CommandLineText(inputs.option);
    parameters.source = CommandLineText(inputs.source);
    WriteLog("Option: %s.\n", parameters.option.c_str());
    WriteLog("Source: %s.\n", parameters.source.c_str());
    const std::wstring commandLine = BuildInstallerParameters(parameters);

    DWORD exitCode = 0;
    switch (LaunchUntilDecided(host, inputs, commandLine, exitCode)) {
        case Outcome::GaveUp:
        case Outcome::Failed:
        case Outcome::Stopped:
            return;
        case Outcome::Finished:
            break;
    }
    if (exitCode != 0) {
        WriteLog("Install File FAILED exit code = %u.\n", static_cast<unsigned>(exitCode));
        host.SetInstallDone(true);
        Fail(host, inputs, InstallFailedText(), static_cast<int>(exitCode), kExitCodeName);
        return;
    }
    Finish(host, inputs, isNew, oldEntry);
}

ProductInstaller::Outcome ProductInstaller::LaunchUntilDecided(IInstallHost& host,
                                                               const InstallInputs& inputs,
                                                               const std::wstring& parameters,
                                                               DWORD& exitCode) {
    for (;;) {
        // Counted as started before the hand-off may wait: a user who closes meanwhile
        // cancelled the installation, which never failed. A setup already closing starts
        // nothing and reports nothing more.
        if (host.StopRequested()) return Outcome::Stopped;
        if (host.HasStatsReporter()) host.ReportInstallStart();
        if (!host.BeginHandOff()) return Outcome::Stopped;
        host.SetUacRecordByte(kUacAttempted, 1);
        // The file sat in the user's folder since it was checked: check it again right
        // before it runs with elevated rights, and hold it so that what was checked is
        // what starts.
        auto held = std::make_unique<HeldInstaller>();
        std::string problem;
        if (!held->HoldVerified(inputs.installFile, inputs.expectedMd5, inputs.expectedChunkMd5,
                                &problem)) {
            WriteLog("Install File FAILED: the file changed after its check (%s).\n",
                     problem.c_str());
            Fail(host, inputs, GetLangText(kChangedFileEntry), kChangedFileCode, kChangedFileName);
            return Outcome::Failed;
        }
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = held->StartPath().c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_HIDE;
        const BOOL launched = ShellExecuteExW(&info);
        const DWORD lastError = launched ? 0 : GetLastError();
        held.reset();
        host.SetUacRecordByte(kUacPromptShown, 1);

        if (!launched && lastError != ERROR_CANCELLED) {
            WriteLog("Install File FAILED error code = %0X, last error = %d.\n",
                     static_cast<unsigned>(lastError), 0);
            Fail(host, inputs, InstallFailedText(), 0, "NoError");
            return Outcome::Failed;
        }
        if (!launched) {
            host.SetUacRecordByte(kUacQuestionShown, 1);
            host.SetUacRecordByte(kUacLaunched, 0);
            const std::wstring message =
                GetLangText(89) + L"\n" + GetLangText(90) + L"\n\n" + GetLangText(91);
            int answer = host.ShowQuestionBoxSized(AnsiToWide(inputs.productName), message,
                                                   GetLangText(58), GetLangText(22), 600, 260);
            if (answer == IInstallHost::kFirstButton) {
                host.SetUacRecordByte(kUacContinueChosen, 1);
                continue;
            }
            host.SetUacRecordByte(kUacContinueChosen, 0);
            host.SetInstallDone(false);
            host.SetPage(IInstallHost::kFinishPage);
            host.ClearInstallFile();
            CloseChannelIfCreated();
            host.CloseByButton();
            return Outcome::GaveUp;
        }

        host.SetUacRecordByte(kUacLaunched, 1);
        exitCode = 0;
        if (reinterpret_cast<INT_PTR>(info.hInstApp) > 32 && info.hProcess != nullptr) {
            host.StartProgressTimer();
            const bool ended = WaitForInstaller(host, info.hProcess);
            host.StopProgressTimer();
            if (ended) GetExitCodeProcess(info.hProcess, &exitCode);
            CloseHandle(info.hProcess);
        }
        return host.StopRequested() ? Outcome::Stopped : Outcome::Finished;
    }
}

// The finish page has nothing to offer after a failure: tell the user, then offer
// "Try Again" on the retry page. The verified file stays on disk, so a new attempt
// goes straight to the installer.
void ProductInstaller::Fail(IInstallHost& host, const InstallInputs& inputs,
                            const std::wstring& message, int code, const std::string& name) {
    host.SetAutoRunApp(false);
    // A new attempt opens the channel anew.
    CloseChannelIfCreated();
    if (host.HasStatsReporter()) host.ReportInstallResult(false, code, name, false);
    host.ShowMessageBox(AnsiToWide(inputs.productName), message);
    host.SetPage(IInstallHost::kRetryPage);
}

void ProductInstaller::Finish(IInstallHost& host, const InstallInputs& inputs, bool isNew,
                              bool oldEntry) {
    const bool thankYouShown = host.ShowFinishWebPage(isNew, oldEntry);
    host.SetThankYouShown(thankYouShown);
    host.SetInstallDone(true);
    if (host.HasStatsReporter()) host.ReportInstallResult(true, 0, "NoError", thankYouShown);
    host.SetProgressComplete();
    CloseChannelIfCreated();
    host.SetAnimationStage(3);
    host.SetPage(IInstallHost::kFinishPage);
    if (host.StopRequested()) return;
    if (inputs.runAfterInstall) {
        host.SetAutoRunApp(true);
        RunProduct(inputs.installPath, inputs.mainExe, " --installmode --runapp",
                   CommandLineText(inputs.option), CommandLineText(inputs.source));
        host.CloseByButton();
    } else {
        host.SetAutoRunApp(false);
    }
}

void ProductInstaller::OnProgressTimer(IInstallHost& host) {
    if (auto progress = ParseProgressText(channel.ReadProgressText()))
        host.SetInstallProgress(*progress);
}

void ProductInstaller::CloseChannelIfCreated() {
    if (channelCreated) channel.CloseProgressChannel();
    channelCreated = false;
}
