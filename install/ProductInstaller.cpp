#include "install/ProductInstaller.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "download/ChunkVerifier.h"
#include "install/FileDigest.h"
#include "install/InstallerCommandLine.h"
#include "install/ShellLaunch.h"
#include "lang/Language.h"

namespace {

const wchar_t kChangedFileText[] =
    L"The downloaded installer changed after it was checked, so it was not started. "
    L"Please run the setup again.";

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
        host.ShowMessageBox(AnsiToWide(inputs.productName), pathProblem);
        Fail(host, ERROR_INVALID_NAME, kRefusedPathName);
        return;
    }
    parameters.installPath = inputs.installPath;
    parameters.desktopShortcut = inputs.desktopShortcut;
    parameters.option = KeepCommandSafeCharacters(inputs.option);
    parameters.source = KeepCommandSafeCharacters(inputs.source);
    WriteLog("Option: %s.\n", parameters.option.c_str());
    WriteLog("Source: %s.\n", parameters.source.c_str());
    const std::wstring commandLine = BuildInstallerParameters(parameters);

    DWORD exitCode = 0;
    switch (LaunchUntilDecided(host, inputs, commandLine, exitCode)) {
        case Outcome::GaveUp:
        case Outcome::Failed:
            return;
        case Outcome::Finished:
            break;
    }
    if (exitCode != 0) {
        WriteLog("Install File FAILED exit code = %u.\n", static_cast<unsigned>(exitCode));
        host.SetInstallDone(true);
        Fail(host, static_cast<int>(exitCode), kExitCodeName);
        CloseChannelIfCreated();
        return;
    }
    Finish(host, inputs, isNew, oldEntry);
}

ProductInstaller::Outcome ProductInstaller::LaunchUntilDecided(IInstallHost& host,
                                                               const InstallInputs& inputs,
                                                               const std::wstring& parameters,
                                                               DWORD& exitCode) {
    for (;;) {
        if (host.HasStatsReporter()) host.ReportInstallStart();
        host.SetUacRecordByte(kUacAttempted, 1);
        // The file sat in the user's folder since it was checked: check it again right
        // before it runs with elevated rights, by the rule the download accepted it by.
        const ChunkVerdict verdict = ChunkVerifier::Verify(
            WideToAnsi(inputs.installFile).c_str(), inputs.expectedMd5, inputs.expectedChunkMd5);
        if (verdict.result != 1) {
            WriteLog(
                "Install File FAILED: the file changed after its check (md5 %s, expected %s).\n",
                verdict.wholeDigest.c_str(), inputs.expectedMd5.c_str());
            host.ShowMessageBox(AnsiToWide(inputs.productName), kChangedFileText);
            Fail(host, kChangedFileCode, kChangedFileName);
            return Outcome::Failed;
        }
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = inputs.installFile.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_HIDE;
        const BOOL launched = ShellExecuteExW(&info);
        const DWORD lastError = launched ? 0 : GetLastError();
        host.SetUacRecordByte(kUacPromptShown, 1);

        if (!launched && lastError != ERROR_CANCELLED) {
            WriteLog("Install File FAILED error code = %0X, last error = %d.\n",
                     static_cast<unsigned>(lastError), 0);
            Fail(host, 0, "NoError");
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
            WaitForSingleObject(info.hProcess, INFINITE);
            host.StopProgressTimer();
            GetExitCodeProcess(info.hProcess, &exitCode);
            CloseHandle(info.hProcess);
        }
        return Outcome::Finished;
    }
}

void ProductInstaller::Fail(IInstallHost& host, int code, const std::string& name) {
    host.SetAutoRunApp(false);
    host.SetPage(IInstallHost::kFinishPage);
    if (host.HasStatsReporter()) host.ReportInstallResult(false, code, name, false);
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
    if (inputs.runAfterInstall) {
        host.SetAutoRunApp(true);
        RunProduct(inputs.installPath, inputs.mainExe, " --installmode --runapp",
                   KeepCommandSafeCharacters(inputs.option),
                   KeepCommandSafeCharacters(inputs.source));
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
