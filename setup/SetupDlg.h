// The controller of the setup window: the current page, the user's choices, the
// install path, the downloader and the statistics reporter. It turns messages,
// commands and timer ticks into actions, runs the slow work on its own threads
// (repaint, animation, download and installation, statistics) and alone ends the
// dialog, after the close report. Fields shared between those threads are atomics;
// the painters, the page and control changes and the downloader pointer are
// serialised by one paint lock.
#pragma once

#include "app/SetupHeader.h"
#include "download/IDownloader.h"
#include "install/IInstallHost.h"
#include "install/ProductInstaller.h"
#include "platform/win32.h"
#include "setup/FinishWebPages.h"
#include "setup/SetupControls.h"
#include "setup/SetupPainter.h"
#include "setup/UiCallQueue.h"
#include "skin/CommonDlg.h"
#include "stats/StatsReporter.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The process-wide run flags that the close report reads.
struct SetupRunFlags {
    std::atomic<bool> downloadEnded{false};
    std::atomic<bool> autoInstall{false};
    std::atomic<bool> runApp{false};
    std::atomic<bool> changeInstallPath{false};
    std::atomic<bool> addPlan{true};
    std::atomic<bool> createDesktop{true};
    std::atomic<bool> autoRunApp{true};
    std::atomic<int> shellExecuteResult{-1};
    std::atomic<bool> alreadyDownloaded{false};
    std::atomic<DWORD> downloadStartTick{0};
    std::atomic<DWORD> downloadSeconds{0};
    std::mutex closeWayLock;
    std::string closeWay;

    void SetCloseWay(const std::string& way);
    std::string CloseWay();
};

class SetupDlg : public CommonDlg, public IInstallHost {
public:
    static constexpr int kDesignWidth = 622;
    static constexpr int kDesignHeight = 405;
    static constexpr int kTemplateId = 130;
    static constexpr UINT_PTR kCountdownTimer = 1;
    static constexpr UINT_PTR kProgressTimer = 101;
    static constexpr UINT kRunOnUiMessage = WM_APP + 130;
    // Runs the calls that workers queued for the window's thread.
    static constexpr UINT kRunQueuedMessage = WM_APP + 131;
    // Brings the controls' child windows up to date after a worker changed the page.
    static constexpr UINT kSyncWindowsMessage = WM_APP + 132;
    static constexpr int kCountdownSeconds = 30;
    static constexpr DWORD kCloseReportBoundMs = 10000;
    // The close question before and once the offline installer has been started.
    static constexpr int kCloseEntry = 92;
    static constexpr int kCloseWhileInstallingEntry = 100;

    SetupDlg();
    ~SetupDlg() override;
    // Stops the download and joins every worker. The destructor does it too, but by then a
    // derived dialog is already half torn down while workers still call its virtual
    // functions: a derived dialog's destructor, or whoever deletes one, calls this first.
    void StopWork();

    INT_PTR OnInitDialog(HWND hwnd) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnFocusCues(bool shown) override;

    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void SendCloseReportThread();
    virtual void CheckTokenChecker();
    virtual std::string DecorateKeyName(const std::string& name);
    virtual std::string GetDisplayName();
    virtual std::string FindOldInstallPath();
    bool ShowFinishWebPage(bool isNewInstall, bool oldEntry) override;
    virtual void RunProduct(const std::string& arguments);
    bool IsNewInstallEx(const std::wstring& installPath) override;
    bool CheckOldUninstallEntry() override;
    virtual bool IsInstallAllowed();
    virtual bool IsSystemSupported();
    virtual std::wstring GetDefaultInstallPath();
    virtual std::string GetUserEmail();
    virtual int MapInstallProgress(int value);

    // Commands and flows.
    void OnBtnInstall();
    void CloseByButton() override;
    void OnBtnBrower();
    bool CheckBeforeInstall();
    int GetInstallType();
    void SetPage(int page) override;
    void ShowOptions(bool open);
    int SetProgress(int kind, int value);
    void ParseSetupFileName();
    int OnDownloadEvent(int code, int a, int b);
    void DoInstall();

    // IInstallHost
    InstallInputs GetInstallInputs() override;
    void SetUacRecordByte(UacRecordByte which, BYTE value) override;
    void SetInstallDone(bool done) override { installDone = done; }
    void SetThankYouShown(bool shown) override { thankYouShown = shown; }
    void SetAnimationStage(int stage) override { animationStage = stage; }
    void SetAutoRunApp(bool run) override { flags.autoRunApp = run; }
    void ClearInstallFile() override;
    void SetInstallProgress(int progress) override { SetProgress(3, progress); }
    void SetProgressComplete() override { SetProgress(1, 0); }
    bool StopRequested() override { return closing; }
    bool BeginHandOff() override;
    void StartProgressTimer() override;
    void StopProgressTimer() override;
    int ShowQuestionBoxSized(const std::wstring& title, const std::wstring& message,
                             const std::wstring& button1, const std::wstring& button2, int width,
                             int height) override;
    void ShowMessageBox(const std::wstring& title, const std::wstring& message) override;
    bool HasStatsReporter() override { return reporter != nullptr; }
    void ReportInstallStart() override;
    void ReportInstallResult(bool succeeded, int errorCode, const std::string& errorName,
                             bool thankYouShown) override;

    // State the tests and the tools look at.
    int Page() const { return page; }
    int Countdown() const { return countdown; }
    bool Closing() const { return closing; }
    const std::wstring& InstallPathForTesting() const { return installPath; }
    SetupControls& Controls() { return controls; }
    SetupRunFlags& Flags() { return flags; }
    const SetupHeader& Header() const { return setupHeader; }
    std::string Option() const;
    std::string Source() const;
    // Replaces the body of the install worker (tests of the button paths).
    void SetInstallWorkerForTesting(std::function<void()> body) { workerForTesting = body; }
    // Freezes the figures a repaint shows (tools that picture the pages).
    void SetPaintInputsForTesting(const PaintInputs* inputs);
    void SetDownloadFinishedForTesting(bool finished) { downloadFinished = finished; }
    // The animation's next step, for tools that picture a frame without the thread.
    void StepAnimationForTesting(int stage, int progress);

protected:
    void BuildControls();
    void CreateReporter();
    void StartThread(std::thread& thread, void (SetupDlg::*body)());
    void RepaintLoop();
    void AnimationLoop();
    void ShowDownloadPageUnlessMovedOn();
    void StartReportLoop();
    void CookieStep();
    void InstallWorker();
    void RunCountdownTick();
    void RouteMouseMove(WPARAM wParam, LPARAM lParam);
    // On a worker: runs `work` on the window's thread and waits for it, unless the window
    // is closing or gone (then `work` does not run).
    void RunOnUiThread(const std::function<void()>& work);
    bool OnUiThread() const { return std::this_thread::get_id() == uiThread; }
    bool ConfirmClose();
    void WaitForCloseReport();
    // The install log's line for a close the user confirmed: the stage and what is left.
    void LogCancel(int pageAtClose);
    bool PauseCountdown();
    // The user moved through the window with the keyboard: as opening the options panel
    // does, that stops the countdown for good.
    void StopCountdownForUser();
    // The close button's command, from the keyboard (Escape) while the button is there.
    void CloseByKey();
    INT_PTR OnNotification(WORD id, WORD code);
    INT_PTR HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ResumeCountdown();
    PaintInputs TakePaintInputs();
    // Downloads\<product folder path>\<name>(<version>).exe beside Documents, whatever
    // its length; empty when the profile folder is unknown.
    std::wstring DownloadTargetText() const;
    // The same, empty when it does not fit the system's path limit. Creates nothing.
    std::wstring DownloadTargetPath() const;
    // Logs why not when the download target cannot be named.
    bool DownloadPathFits() const;
    std::string LoadManifestText() const;
    void ReleaseDownloader();
    void WaitForDownload();
    void ReportDownloadEnd(IDownloader& finished, int result);
    void ShowUpdateMessage();
    void ShowCheckFailure(int entry);
    CloseInfo BuildCloseInfo();
    WebPageContext WebContext();

    // Page and flow.
    std::atomic<int> page{0};
    std::atomic<int> animationStage{4};
    std::atomic<bool> closing{false};
    std::atomic<int> downloadPercent{0};
    std::atomic<bool> downloadFinished{false};
    std::atomic<int> installProgress{0};
    std::atomic<int> installSucceeded{0};
    std::atomic<bool> optionsOpen{false};
    std::atomic<int> countdown{kCountdownSeconds};
    std::atomic<bool> countdownRunning{false};
    std::atomic<bool> closeQuestionOpen{false};
    // The question's text and the hand-off agree: the question is chosen, and the
    // offline installer started, under this lock.
    std::mutex handOffLock;
    bool handedOff = false;
    std::atomic<bool> mousePressed{false};

    // The user's choices and the setup's identity; written on the dialog thread
    // before the install worker starts, read by it afterwards.
    std::mutex choicesLock;
    std::wstring installFile;
    std::wstring installPath;
    int installOptions = -1;
    std::string option, source;
    SetupHeader setupHeader{};
    std::string setupVersion;
    std::string versionDigits;
    std::string channel;
    bool x64Mode = false;
    std::string expectedMd5;
    std::vector<std::string> expectedChunkMd5;

    // Outcome of the flow, read by the reports.
    std::atomic<bool> downloadStarted{false}, downloadSucceeded{false}, installDone{false},
        usedCdn{false}, thankYouShown{false};
    std::atomic<int> downloadError{0};
    std::string downloadErrorName;
    std::atomic<BYTE> uacRecord[5] = {};
    std::atomic<bool> cookieStepFinished{true};
    std::atomic<bool> closeReportDone{true};
    std::atomic<bool> closeReportGivenUp{false};

    SetupRunFlags flags;
    SetupControls controls;
    std::unique_ptr<SetupPainter> painter;
    std::recursive_mutex paintLock;
    IDownloader* downloader = nullptr;  // under paintLock
    // Set under paintLock, where the painter reads it.
    std::unique_ptr<StatsReporter> reporter;
    ProductInstaller installer;
    std::unique_ptr<PaintInputs> frozenInputs;
    std::function<void()> workerForTesting;

    std::thread repaintThread, animationThread, startReportThread, cookieThread, installThread,
        closeThread;
    std::atomic<bool> animationRunning{false};
    std::thread::id uiThread;
    UiCallQueue uiCalls;
    std::mutex releaseLock;
    std::vector<std::thread> releaseThreads;
};
