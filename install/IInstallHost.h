// What the hand-off to the offline installer needs from the setup controller: its
// inputs, its result fields, its pages and timer, its question box, its statistics
// reporter and its finish step. The controller implements it; tests drive it directly.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

struct InstallInputs {
    std::wstring installFile;                   // the downloaded offline installer
    std::string expectedMd5;                    // its whole-file digest from the manifest
    std::vector<std::string> expectedChunkMd5;  // and the digests of its 1 MiB chunks
    std::wstring installPath;
    bool desktopShortcut = false;
    bool runAfterInstall = false;
    std::string option;  // from the setup's file name; may be empty
    std::string source;
    std::string productName;  // names the progress channel and titles the question box
    std::wstring mainExe;     // the main executable's name for the product variant in use
};

// The five bytes of the controller's elevation record, by index.
enum UacRecordByte {
    kUacAttempted = 0,
    kUacContinueChosen = 1,
    kUacLaunched = 2,
    kUacPromptShown = 3,
    kUacQuestionShown = 4,
};

class IInstallHost {
public:
    static constexpr int kFirstButton = 1629;  // the question box's result for its first button
    static constexpr int kFinishPage = 2;
    static constexpr int kRetryPage = 3;

    virtual ~IInstallHost() = default;

    virtual InstallInputs GetInstallInputs() = 0;
    virtual bool CheckOldUninstallEntry() = 0;
    virtual bool IsNewInstallEx(const std::wstring& installPath) = 0;

    virtual void SetUacRecordByte(UacRecordByte which, BYTE value) = 0;
    virtual void SetInstallDone(bool done) = 0;
    virtual void SetThankYouShown(bool shown) = 0;
    virtual void SetAnimationStage(int stage) = 0;
    virtual void SetAutoRunApp(bool run) = 0;
    virtual void ClearInstallFile() = 0;
    virtual void SetPage(int page) = 0;

    // The controller's progress setter (tenths of a percent).
    virtual void SetInstallProgress(int progress) = 0;
    // installProgress 1000, installSucceeded 1, then a short pause so the user sees it.
    virtual void SetProgressComplete() = 0;
    // The 500 ms timer (id 101) whose ticks call ProductInstaller::OnProgressTimer.
    virtual void StartProgressTimer() = 0;
    virtual void StopProgressTimer() = 0;

    // The skinned two-button box; kFirstButton for the first button.
    virtual int ShowQuestionBoxSized(const std::wstring& title, const std::wstring& message,
                                     const std::wstring& button1, const std::wstring& button2,
                                     int width, int height) = 0;
    virtual void ShowMessageBox(const std::wstring& title, const std::wstring& message) = 0;
    // Closes the window as its close button does (close way "botton").
    virtual void CloseByButton() = 0;

    virtual bool HasStatsReporter() = 0;
    virtual void ReportInstallStart() = 0;
    virtual void ReportInstallResult(bool succeeded, int errorCode, const std::string& errorName,
                                     bool thankYouShown) = 0;

    virtual bool ShowFinishWebPage(bool isNewInstall, bool oldEntry) = 0;

    // True once the user has confirmed closing the window: nothing more is launched or
    // shown, and the offline installer, a process of its own, is no longer waited for.
    virtual bool StopRequested() { return false; }
    // Called right before the offline installer is checked and started: waits while the
    // user is being asked whether to close, so what the question says stays true. False
    // when the user confirmed closing (nothing is started then).
    virtual bool BeginHandOff() { return !StopRequested(); }
};
