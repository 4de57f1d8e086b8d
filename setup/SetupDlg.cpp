/*
 * Runs the setup window from the countdown through download and installation to the finish or
 * retry page. The window's thread handles messages and buttons, while worker threads install,
 * animate, repaint and send reports; they meet in `page`, the progress values and the flags.
 * `paintLock` guards the controls and painting, `choicesLock` the user's choices, and
 * `handOffLock` decides between a close question and the start of the offline installer.
 * OnInitDialog builds everything and starts the first threads, OnBtnInstall starts an attempt, and
 * OnClose and StopWork end the run.
 */
#include "setup/SetupDlg.h"

#include "app/AnsiText.h"
#include "app/AppInstance.h"
#include "app/ILog.h"
#include "app/InstallLogPath.h"
#include "app/ProductConfig.h"
#include "download/transfer/PartialFile.h"
#include "install/FolderHelpers.h"
#include "install/JFile.h"
#include "install/UninstallEntry.h"
#include "lang/Language.h"
#include "setup/FinishWebPages.h"
#include "setup/InstallLocation.h"
#include "setup/PageObserver.h"
#include "setup/SetupFileName.h"
#include "skin/InfoViewDlg.h"
#include "skin/SkinMessageBox.h"
#include "sysinfo/MachineId.h"
#include "sysinfo/WindowsVersion.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kIconId = 107;
constexpr int kChannelString = 1500;
constexpr char kMakerHost[] = "www.clipvane.example";

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, as an empty text matches at every position.
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string WithoutDots(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text;
}

std::wstring LoadResourceText(int id) {
    wchar_t buffer[256] = {};
    // LoadStringW returns 0 for a missing string, which gives an empty text; a text of more than
    // 255 characters is cut.
    int length = LoadStringW(GetAppInstance(), id, buffer, 256);
    return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

void SetupRunFlags::SetCloseWay(const std::string& way) {
    // The close way is written and read on different threads, and a std::string must not be read
    // while it is being assigned. CloseWay hands out a copy for the same reason.
    std::lock_guard<std::mutex> guard(closeWayLock);
    closeWay = way;
}

std::string SetupRunFlags::CloseWay() {
    std::lock_guard<std::mutex> guard(closeWayLock);
    return closeWay;
}

SetupDlg::SetupDlg() {
    useDesignSize = 1;
    designWidth = kDesignWidth;
    designHeight = kDesignHeight;
    closeCommands = 0;
}

SetupDlg::~SetupDlg() { StopWork(); }

// The flags are set before the joins because the loops of the repaint, animation and report
// threads end on them. It must not run on one of the threads it joins.
void SetupDlg::StopWork() {
    closing = true;
    closeReportGivenUp = true;
    uiCalls.Shut();
    {
        // The lock is held just for stopping the downloader. The repaint thread needs it to finish
        // its last pass, so joining inside this block could wait for ever.
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        if (downloader) downloader->Stop();
    }
    for (std::thread* t : {&installThread, &animationThread, &repaintThread, &startReportThread,
                           &cookieThread, &closeThread})
        if (t->joinable()) t->join();
    ReleaseDownloader();
    std::lock_guard<std::mutex> guard(releaseLock);
    for (auto& t : releaseThreads)
        if (t.joinable()) t.join();
}

INT_PTR SetupDlg::OnInitDialog(HWND window) {
    page = 0;
    // Recorded before the first worker starts, so that later calls can tell the window's thread
    // from a worker.
    uiThread = std::this_thread::get_id();
    CommonDlg::OnInitDialog(window);
    std::wstring productName = GetProductNameW();
    SetWindowTextW(hwnd, (productName + L" Installer").c_str());
    HICON icon = LoadIconW(GetAppInstance(), MAKEINTRESOURCEW(kIconId));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    installFile.clear();
    SelectLanguage(productName.c_str(), 0);
    channel = WideToAnsi(LoadResourceText(kChannelString));
    painter = std::make_unique<SetupPainter>(kDesignWidth, kDesignHeight, IsJapaneseSystem());
    InitSetupHeader(setupHeader);
    FillSetupHeader(setupHeader);
    x64Mode = IsProduct64Bit();

    // The entry's key can exist without the value (an earlier run's look-up creates
    // it): the options then keep every bit set.
    DWORD cfgFlag = static_cast<DWORD>(-1);
    const std::string keyName = DecorateKeyName(setupHeader.KeyName());
    // If the look-up returns false, `installOptions` keeps the value it had. The read has to come
    // before BuildControls, which ticks the boxes from bits 0 and 1.
    if (GetUninstallValue(keyName, "cfg_flag", cfgFlag)) installOptions = static_cast<int>(cfgFlag);
    WriteLog("Read Setup Cfg Flag : %d, root(%s), key(%s).\n", installOptions, keyName.c_str(),
             "cfg_flag");
    WriteLog("Serial number is: %s", GetMachineId().c_str());
    BuildControls();

    std::string version;
    std::wstring displayText;
    if (ReadVersionResource(setupHeader, version, displayText)) {
        if (auto* caption = controls.CaptionLine()) {
            caption->SetText(displayText.c_str());
            caption->SetVisible(!displayText.empty());
        }
        setupHeader.SetText(SetupHeader::kVersion, SetupHeader::kVersionWidth, version);
        setupVersion = version;
        versionDigits = WithoutDots(version);
    } else {
        setupVersion = "1.0.0.1";
    }
    option.clear();
    source.clear();
    // The records of this run carry the texts of the setup's file name from the start.
    ParseSetupFileName();
    WriteLog("Option: %s.\n", option.c_str());
    WriteLog("Source: %s.\n", source.c_str());
    StartThread(repaintThread, &SetupDlg::RepaintLoop);
    CreateReporter();
    cookieStepFinished = false;
    // This thread and the cookie thread read `reporter` without the paint lock, so CreateReporter
    // must have finished before they start.
    StartThread(startReportThread, &SetupDlg::StartReportLoop);
    StartThread(cookieThread, &SetupDlg::CookieStep);
    // PauseCountdown stops the timer only when this flag is set, so the flag and the timer have to
    // be switched on together.
    countdownRunning = true;
    SetTimer(hwnd, kCountdownTimer, 1000, nullptr);
    return 1;
}

void SetupDlg::BuildControls() {
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    InstallLocation location(*GetProductConfig(), x64Mode, setupHeader);
    // The path is written here without `choicesLock` because no worker runs yet; the cookie
    // thread, started later, reads it under that lock.
    installPath = location.InitialInstallPath();
    PageLayout layout = PageLayout::Build(kDesignWidth, kDesignHeight, x64Mode);
    controls.BuildControls(hwnd, layout, installPath, installOptions);
    NotifyPageChange(hwnd, page);
}

void SetupDlg::CreateReporter() {
    auto config = GetProductConfig();
    StatsReporterSettings settings;
    settings.statsUrl = config->GetStatsUrl();
    settings.uuid = NewRunId();
    settings.productId = config->GetProductKey();
    // tolower is undefined for negative values other than EOF, so each character goes through
    // unsigned char first.
    for (char& c : settings.productId)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    settings.option = option;
    settings.source = source;
    settings.version = versionDigits;
    settings.logPath = WideToUtf8(AppendPath(InstallLogFolder(), L"installEx.log"));
    settings.domain = config->GetDomain();
    settings.clientId = x64Mode ? config->GetProductId64() : config->GetProductId();
    settings.appName = config->GetProductName();
    settings.appIs64 = x64Mode;
    settings.systemIs64 = Is64BitSystem();
    settings.silent = false;
    settings.mail = GetUserEmail();
    settings.installType = InstallLocation::InstallTypeText(GetInstallType());
    WriteLog("Install type %s.\n", settings.installType.c_str());
    auto made = std::make_unique<StatsReporter>(settings);
    made->SetAppFrom(channel);
    // The repaint thread already runs and reads the pointer under the paint lock.
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    reporter = std::move(made);
}

void SetupDlg::StartThread(std::thread& thread, void (SetupDlg::*body)()) {
    // Assigning to a std::thread that is still joinable ends the process, so the previous run is
    // joined first. This can block until that run is over, so a caller must not hold a lock the
    // old body still needs.
    if (thread.joinable()) thread.join();
    thread = std::thread(body, this);
}

INT_PTR SetupDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = HandleOwnMessage(message, wParam, lParam);
    // Every message on the window's thread may have changed a control; its window follows.
    if (message != WM_DESTROY && message != WM_NCDESTROY && !closing)
        controls.Lists().SyncWindows();
    return result;
}

INT_PTR SetupDlg::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast to short keeps positions left of or above the window negative: a low word of 0xFFFB
    // is -5, not 65531.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_CLOSE:
            OnClose();
            return 1;
        case WM_ERASEBKGND:
            // Reports the background as handled, so Windows does not fill the window between two
            // passes of the repaint loop.
            return 1;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_MOUSEMOVE:
            RouteMouseMove(wParam, lParam);
            return 0;
        case WM_MOUSELEAVE:
            controls.Lists().MouseLeave();
            return 0;
        case WM_LBUTTONDOWN: {
            OutputDebugStringA("SetupDlg::WM_LBUTTONDOWN\n");
            int sum = controls.Lists().LButtonDown(x, y);
            // Remembered until the button is released, so RouteMouseMove treats moves in between
            // as moves with the button held, even if a message lacks MK_LBUTTON.
            if (sum != 0) mousePressed = true;
            return sum;
        }
        case WM_LBUTTONUP:
            OutputDebugStringA("SetupDlg::WM_LBUTTONUP\n");
            mousePressed = false;
            return controls.Lists().LButtonUp(x, y);
        // `lParam` points to a function object of the sender, which must stay alive until this
        // call returns.
        case kRunOnUiMessage:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 1;
        case kRunQueuedMessage:
            uiCalls.RunQueued();
            return 1;
        // Has no work of its own: it exists to pass through OnMessage, which brings the controls'
        // windows up to date afterwards. SetPage posts it when a worker has changed the page.
        case kSyncWindowsMessage:
            return 1;
        case WM_DESTROY:
            // Nothing reads this window's messages any more.
            uiCalls.Shut();
            return 0;
        default:
            return 0;
    }
}

void SetupDlg::RouteMouseMove(WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    controls.Lists().MouseMove(x, y, (wParam & MK_LBUTTON) != 0 || mousePressed);
}

INT_PTR SetupDlg::OnCommand(WPARAM wParam, LPARAM) {
    if (HIWORD(wParam) != BN_CLICKED) return OnNotification(LOWORD(wParam), HIWORD(wParam));
    auto config = GetProductConfig();
    switch (LOWORD(wParam)) {
        case IDCANCEL:
            // The dialog manager turns the Esc key into IDCANCEL. CloseByKey obeys it just while
            // the close button is visible and enabled, so the key can do no more than the mouse.
            CloseByKey();
            break;
        case 1612:
            CloseByButton();
            break;
        case 1613:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case 1614:
            OnBtnInstall();
            break;
        case 1615:
            // Flip returns the state after the change, so one click opens the panel and the next
            // closes it.
            ShowOptions(controls.Flip("customToggle"));
            break;
        case 1616:
            if (auto* install = controls.InstallButton())
                install->SetEnabled(controls.Flip("licenseCheck"));
            break;
        case 1617:
            OpenWebPage(BuildLinkAddress(config->GetPrivacyUrl(), setupVersion, WebContext()));
            break;
        case 1619:
            OnBtnBrower();
            break;
        case 1620:
            flags.createDesktop = controls.Flip("desktopShortcutCheck");
            break;
        case 1622:
            flags.addPlan = controls.Flip("joinCheck");
            break;
        case 1623:
            OpenWebPage(BuildLinkAddress(config->GetTermsUrl(), setupVersion, WebContext()));
            break;
        case 1631:
            controls.Flip("startAfterCheck");
            break;
        default:
            return 0;
    }
    return 1;
}

INT_PTR SetupDlg::OnNotification(WORD id, WORD code) {
    // Tab brought the focus to a control: the user is at the keyboard.
    if (code == BN_SETFOCUS && FocusCuesShown()) StopCountdownForUser();
    // The path field was created without an id, so its focus changes are recognised by the
    // notification code.
    if (code == EN_SETFOCUS || code == EN_KILLFOCUS) {
        controls.SetPathFocused(code == EN_SETFOCUS);
        if (code == EN_SETFOCUS && FocusCuesShown()) StopCountdownForUser();
    }
    (void)id;
    return 0;
}

void SetupDlg::OnFocusCues(bool shown) { controls.SetFocusCues(shown); }

void SetupDlg::StopCountdownForUser() {
    // PauseCountdown answers true just for the call that stopped a running countdown, so the line
    // is hidden once and other pages are left alone.
    if (page != 0 || !PauseCountdown()) return;
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    if (auto* line = controls.CountdownLine()) line->SetVisible(false);
}

void SetupDlg::CloseByKey() {
    auto* close = controls.Find("closeButton");
    if (close && close->IsVisible() && close->IsEnabled()) CloseByButton();
}

void SetupDlg::OnTimer(UINT_PTR id) {
    if (id == kProgressTimer) {
        installer.OnProgressTimer(*this);
    } else if (id == kCountdownTimer) {
        RunCountdownTick();
    }
}

void SetupDlg::RunCountdownTick() {
    if (auto* line = controls.CountdownLine()) {
        // The number is shown before it is lowered: from 2, the ticks show 2, 1 and 0, and the
        // tick that shows 0 goes on to start the installation.
        std::wstring text = ReplaceAll(GetLangText(53), L"XXX", std::to_wstring(countdown.load()));
        line->SetText(text.c_str());
    }
    if (--countdown >= 0) return;
    PauseCountdown();
    // Marks the attempt as started by the countdown and not by a click; BuildCloseInfo passes this
    // on in the close record.
    flags.autoInstall = true;
    OnBtnInstall();
}

void SetupDlg::ShowOptions(bool open) {
    {
        // OnBtnInstall calls this while already holding the lock, which works because the mutex is
        // recursive.
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        if (open) PauseCountdown();
        controls.ShowOptions(open);
        optionsOpen = open;
    }
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int height = PageLayout::WindowHeight(kDesignHeight, open);
    // The top left corner stays in place and the window grows or shrinks at the bottom. An
    // unchanged height causes no move, and so no needless repaint.
    if (rect.bottom - rect.top != height)
        MoveWindow(hwnd, rect.left, rect.top, kDesignWidth, height, TRUE);
}

void SetupDlg::SetPage(int newPage) {
    // Once the user has confirmed closing, the window shows nothing new.
    if (closing) return;
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    // The controls and the page number change under one lock, so a paint pass sees both from the
    // same page.
    controls.SetPage(newPage, downloadFinished, installSucceeded != 0);
    if (newPage == 0) optionsOpen = false;
    page = newPage;
    NotifyPageChange(hwnd, newPage);
    // Posted, not sent: the lock is still held here, and a send would wait for the window's
    // thread, which may itself be waiting for the lock.
    if (!OnUiThread()) PostMessageW(hwnd, kSyncWindowsMessage, 0, 0);
}

// The one button has a meaning per page: on page 2 it starts the product and closes the window, on
// page 1 it does nothing, and on the countdown and retry pages it begins an attempt.
void SetupDlg::OnBtnInstall() {
    PauseCountdown();
    // Read once, because workers change the page too and the decisions below must agree with each
    // other.
    const int current = page;
    WriteLog("SetupDlg::OnBtnInstall, eInstall(%d).\n", current);
    if (current == 2) {
        flags.runApp = true;
        RunProduct(" --installmode");
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return;
    }
    if (current == 1) {
        WriteLog("OnBtnInstall(what ?\?\?)");
        return;
    }
    // A refusal leaves the page as it is, but the countdown stays stopped.
    if (!CheckBeforeInstall()) return;
    WriteLog("OnBtnInstall(OnInstall)");
    {
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        if (auto* custom = controls.Check("customToggle")) custom->SetChecked(0);
        ShowOptions(false);
        if (auto* custom = controls.Find("customToggle")) custom->SetVisible(false);
        if (auto* caption = controls.CaptionLine()) caption->SetVisible(false);
        // `choicesLock` is taken inside `paintLock`; code that needs both must keep this order, or
        // two threads could block each other.
        std::lock_guard<std::mutex> choices(choicesLock);
        // Uses the same bits that BuildControls reads: the desktop box alone gives 1, the join box
        // alone 2, both 3.
        installOptions = (controls.IsChecked("desktopShortcutCheck") ? 1 : 0) |
                         (controls.IsChecked("joinCheck") ? 2 : 0);
    }
    // From the retry page the controls switch at once. From the countdown page just the number
    // changes here, and the controls follow when the animation asks for the download page.
    if (current == 3) SetPage(1);
    // Must be set before the animation starts, as AnimationLoop ends when it finds page 3.
    page = 1;
    animationStage = 4;
    // The animation ends on the retry page, so a new attempt needs it again.
    if (!animationRunning.exchange(true)) StartThread(animationThread, &SetupDlg::AnimationLoop);
    StartThread(installThread, &SetupDlg::InstallWorker);
}

void SetupDlg::InstallWorker() {
    if (workerForTesting) {
        workerForTesting();
    } else {
        DoInstall();
    }
}

void SetupDlg::CloseByButton() {
    if (closing) return;
    // Set before the close message so that the close record can name it; answering "No" clears it
    // again.
    flags.SetCloseWay("botton");
    // A worker only asks: the window's thread may be busy with a question to the user.
    if (OnUiThread()) {
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
    } else {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
}

// One close per run, whatever asks for it and in whatever order: the first that gets
// past the question hides the window, ends every box it owns and sends the one close
// record; a close asked for meanwhile finds `closing` set and does nothing.
void SetupDlg::OnClose() {
    if (closing) return;
    // Kept for LogCancel, because the page may move on while the question is open.
    const int current = page;
    const bool asked = current == 0 || current == 1;
    if (asked && !ConfirmClose()) return;
    if (closing.exchange(true)) return;
    if (asked) LogCancel(current);
    uiCalls.Shut();
    SkinMessageBox::DismissOwnedBy(hwnd);
    PauseCountdown();
    NotifyWindowClosing(hwnd);
    // Hidden before the report is sent, so the user does not look at a dead window while
    // WaitForCloseReport waits.
    ShowWindow(hwnd, SW_HIDE);
    // Cleared before the thread starts, so the wait below cannot take an old value for a finished
    // report.
    closeReportDone = false;
    StartThread(closeThread, &SetupDlg::SendCloseReportThread);
    WaitForCloseReport();
    installer.CloseProgressChannel();
    EndDialog(hwnd, 0);
}

// The countdown waits while the user is asked: "No" lets it go on from where it was.
// Once the offline installer runs, closing cannot undo it (stopping it halfway would
// leave a half-installed product behind), so the question then says the installation
// will finish; until the answer, the hand-off waits, so the question stays true.
bool SetupDlg::ConfirmClose() {
    bool installing = false;
    {
        // Opening the question and reading `handedOff` happen under the lock BeginHandOff uses.
        // Either the question is first and the hand-off waits, or the hand-off is first and the
        // question uses the other text. A second close request during the question returns false.
        std::lock_guard<std::mutex> guard(handOffLock);
        if (closeQuestionOpen.exchange(true)) return false;
        installing = handedOff;
    }
    const bool countdownWasRunning = PauseCountdown();
    std::wstring title = GetProductNameW();
    const int entry = installing ? kCloseWhileInstallingEntry : kCloseEntry;
    int answer = ::ShowQuestionBox(hwnd, title.c_str(), GetLangString(entry), GetLangString(19),
                                   GetLangString(20));
    // After "Yes" the hand-off stays held until `closing` is set.
    if (closing) return false;
    if (answer == kBoxButton1) return true;
    closeQuestionOpen = false;
    // Otherwise a later close by other means would be recorded with this abandoned one's way.
    flags.SetCloseWay("");
    // Restarts just what this call stopped: a countdown the user had already ended stays ended.
    if (countdownWasRunning) ResumeCountdown();
    return false;
}

// Must return true before the offline installer is started; false means the window is closing and
// it must not start. While a question is open it looks again every 100 ms, sleeping outside the
// lock so that other threads can take it.
bool SetupDlg::BeginHandOff() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(handOffLock);
            if (closing) return false;
            if (!closeQuestionOpen) {
                handedOff = true;
                return true;
            }
        }
        Sleep(100);
    }
}

void SetupDlg::LogCancel(int pageAtClose) {
    // The hand-off is tested first because it outweighs the page: once the offline installer runs,
    // neither countdown nor download describes the state.
    bool installing = false;
    {
        std::lock_guard<std::mutex> guard(handOffLock);
        installing = handedOff;
    }
    if (installing) {
        WriteLog(
            "Setup cancelled by the user at the installation; the offline installer left to "
            "finish by itself, nothing started after it.\n");
        return;
    }
    if (pageAtClose == 0) {
        WriteLog("Setup cancelled by the user at the countdown (%d s left); nothing downloaded.\n",
                 static_cast<int>(countdown));
        return;
    }
    // Until it verifies, the download sits under its partial name.
    std::wstring target = DownloadTargetPath();
    if (!target.empty() && !downloadFinished) target = PartialFile::PathFor(target);
    JFile left;
    // No target path and a file that cannot be opened both count as nothing downloaded.
    if (target.empty() || !left.Open(target, JFile::kRead | JFile::kBinary)) {
        WriteLog("Setup cancelled by the user at the download at %d %%; nothing downloaded.\n",
                 static_cast<int>(downloadPercent));
        return;
    }
    const unsigned long long size = left.GetLength();
    WriteLog("Setup cancelled by the user at the download at %d %%; left the %s %s (%llu bytes).\n",
             static_cast<int>(downloadPercent),
             downloadFinished ? "downloaded installer" : "partial download",
             WideToAnsi(target).c_str(), size);
}

bool SetupDlg::PauseCountdown() {
    // The exchange lets one caller win when several stop the countdown, and the result tells that
    // caller that it was the one.
    if (!countdownRunning.exchange(false)) return false;
    KillTimer(hwnd, kCountdownTimer);
    return true;
}

void SetupDlg::ResumeCountdown() {
    countdownRunning = true;
    // The remaining count is kept, but the current second starts again in full.
    SetTimer(hwnd, kCountdownTimer, 1000, nullptr);
}

void SetupDlg::SendCloseReportThread() {
    closeReportDone = false;
    if (reporter)
        reporter->RunCloseReport(cookieStepFinished, BuildCloseInfo(), &closeReportGivenUp);
    // Set even without a reporter, so WaitForCloseReport does not sit out its whole time limit for
    // nothing.
    closeReportDone = true;
}

// The record is best effort: a silent statistics server does not keep the process of a
// user who closed the window alive. Past the bound the report is given up, which ends
// its transfer, so the thread that sends it ends with the dialog.
void SetupDlg::WaitForCloseReport() {
    // Unsigned subtraction of tick counts stays right when the counter wraps to 0.
    const DWORD started = GetTickCount();
    while (!closeReportDone && GetTickCount() - started < kCloseReportBoundMs) Sleep(100);
    // A report that finished just as the time ran out still counts as sent and is not given up.
    if (closeReportDone) return;
    closeReportGivenUp = true;
    WriteLog("Close report given up after %u s.\n",
             static_cast<unsigned>(kCloseReportBoundMs / 1000));
}

CloseInfo SetupDlg::BuildCloseInfo() {
    CloseInfo info;
    info.autoInstall = flags.autoInstall;
    info.autoRunApp = flags.autoRunApp;
    // A product started automatically is left out here, so `runApp` stands for a start by the
    // user.
    info.runApp = flags.runApp && !flags.autoRunApp;
    info.changeInstallPath = flags.changeInstallPath;
    info.addPlan = flags.addPlan;
    info.createDesktop = flags.createDesktop;
    info.shellexeReturn = flags.shellExecuteResult;
    std::string way = flags.CloseWay();
    // A WM_CLOSE that did not come through CloseByButton, such as the one OnBtnInstall sends after
    // starting the product, leaves the way empty and is recorded as "other".
    info.closeWay = way.empty() ? "other" : way;
    info.uacKnown = uacRecord[kUacAttempted] != 0;
    info.uacDialogContinue = uacRecord[kUacContinueChosen] != 0;
    info.uacContinue = uacRecord[kUacLaunched] != 0;
    info.uacShown = uacRecord[kUacPromptShown] != 0;
    info.uacDialogShown = uacRecord[kUacQuestionShown] != 0;
    return info;
}

void SetupDlg::RepaintLoop() {
    while (!closing) {
        OnPaint();
        // The sleep lies outside the paint lock, which gives other threads their turn at the
        // controls. It also bounds how long this loop takes to notice `closing`: up to 200 ms plus
        // one paint.
        Sleep(page == 1 ? 10 : 200);
    }
}

void SetupDlg::StartReportLoop() {
    // Passes the address of `closing`, not its value, so the retries can see a close that happens
    // while they run.
    if (reporter) reporter->SendStartReportWithRetries(&closing);
}

void SetupDlg::CookieStep() { CheckTokenChecker(); }

void SetupDlg::CheckTokenChecker() {
    std::wstring path;
    {
        // The path is copied so that the check below runs without the lock and does not hold up
        // code that needs the choices.
        std::lock_guard<std::mutex> guard(choicesLock);
        path = installPath;
    }
    if (reporter) {
        reporter->CheckTokenChecker(path, cookieStepFinished);
    }
    // Set on every way through, even without a reporter, because the close report is given this
    // flag.
    cookieStepFinished = true;
}

void SetupDlg::AnimationLoop() {
    // Page 3 ends the animation but page 2 does not, so it goes on over the finish page until the
    // window closes. The same test is handed to the painter, which can use it within a step.
    auto stop = [this] { return closing || page == 3; };
    while (!stop()) {
        auto action = painter->ComposeAndPublish(animationStage, installProgress, stop);
        if (action.showDownloadPage) ShowDownloadPageUnlessMovedOn();
        if (action.pauseMs) Sleep(action.pauseMs);
        // Comes after the pause, so the old progress stays in place until the pause is over.
        if (action.resetProgress) installProgress = 0;
    }
    // Cleared last: once it is false, OnBtnInstall may start a new animation thread, and
    // StartThread joins this one first.
    animationRunning = false;
}

// A download that failed at once has already sent the window to the retry page; the
// animation's late switch must not take it back to the download page.
void SetupDlg::ShowDownloadPageUnlessMovedOn() {
    // SetPage takes the same recursive lock, so no other page switch through it can come between
    // the test and the change.
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    if (page == 1) SetPage(1);
}

void SetupDlg::StepAnimationForTesting(int stage, int progress) {
    painter->ComposeAndPublish(stage, progress, [] { return true; });
}

void SetupDlg::OnPaint() {
    if (closing || !painter || hwnd == nullptr) return;
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    // Frozen inputs replace the live ones completely, so a test gets the same picture whatever the
    // workers do.
    PaintInputs in = frozenInputs ? *frozenInputs : TakePaintInputs();
    std::wstring failure = ReplaceAll(GetLangText(45), AnsiToWide(kMakerHost),
                                      AnsiToWide(GetProductConfig()->GetWebHost()));
    PaintedFigures figures = painter->Paint(hwnd, controls, in, failure.c_str());
    if (reporter && figures.downloadPage) {
        // Adds up the running links alone: two running at 100 and 200 and a finished one at 50
        // give 300.
        int rangeSpeed = 0;
        if (downloader) {
            ProgressSnapshot snapshot;
            downloader->GetProgress(&snapshot);
            for (const auto& link : snapshot.links)
                if (link.second.state == kLinkRunning)
                    rangeSpeed += static_cast<int>(link.second.speed);
        }
        reporter->UpdateProgress(figures.percent, rangeSpeed,
                                 static_cast<int>(figures.averageSpeed), usedCdn);
    }
}

// Called with the paint lock held. It copies the shared values once per pass, so the painter works
// from one set even while workers go on changing them.
PaintInputs SetupDlg::TakePaintInputs() {
    PaintInputs in;
    in.page = page;
    in.optionsOpen = optionsOpen;
    in.downloadFinished = downloadFinished;
    in.downloadPercent = downloadPercent;
    in.installProgress = MapInstallProgress(installProgress);
    in.animationStage = animationStage;
    in.downloadStartTick = flags.downloadStartTick;
    // The downloader is asked just while a download is in progress on page 1; otherwise `received`
    // and `total` keep their defaults.
    if (downloader && in.page == 1 && !in.downloadFinished) {
        ProgressSnapshot snapshot;
        downloader->GetProgress(&snapshot);
        in.hasDownloader = true;
        in.received = static_cast<uint32_t>(snapshot.downloaded);
        in.total = static_cast<uint32_t>(snapshot.total);
        std::vector<InfoRangeRow> rows;
        for (const auto& entry : snapshot.links) {
            const LinkItem& link = entry.second;
            InfoRangeRow row;
            row.number = link.id;
            row.start = link.start;
            row.end = link.end;
            row.current = link.pos;
            row.speed = link.speed;
            row.finished = link.state != kLinkRunning;
            // Running gives 0, retired 1, done 3, and any other state 2.
            row.status = link.state == kLinkRunning   ? 0
                         : link.state == kLinkDone    ? 3
                         : link.state == kLinkRetired ? 1
                                                      : 2;
            row.url = link.url;
            rows.push_back(row);
        }
        ShowRanges(rows);
    }
    return in;
}

void SetupDlg::SetPaintInputsForTesting(const PaintInputs* inputs) {
    std::lock_guard<std::recursive_mutex> guard(paintLock);
    // The inputs are copied, so the caller's object need not outlive the call; null brings the
    // live values back.
    frozenInputs.reset(inputs ? new PaintInputs(*inputs) : nullptr);
}

int SetupDlg::SetProgress(int kind, int value) {
    // Kind 1 reports success: it fills the progress and sets `installSucceeded`, which SetPage
    // passes on to enable the start button. The sleep holds the caller for 200 ms. Kind 3 carries
    // a progress value, and one above 1000 is ignored.
    if (kind == 1) {
        installProgress = 1000;
        installSucceeded = 1;
        Sleep(200);
    } else if (kind == 3 && value <= 1000) {
        installProgress = value;
    }
    return 1;
}

int SetupDlg::OnDownloadEvent(int code, int a, int b) {
    switch (code) {
        case 3: {
            // 512 of 2048 gives 25. A total of 0 gives 0 and avoids the division.
            int percent =
                b == 0
                    ? 0
                    : static_cast<int>(static_cast<double>(static_cast<uint32_t>(a)) * 100.0 / b);
            downloadPercent = percent;
            char text[64];
            std::snprintf(text, sizeof(text), "Current Download Pos : %d.\n", percent);
            OutputDebugStringA(text);
            break;
        }
        case 4:
            flags.downloadEnded = true;
            std::printf("\nDownload Failed!!\n");
            break;
        case 5:
            std::printf("\nDownload Finish!!\n");
            if (b == 1) flags.alreadyDownloaded = true;
            // Set before `downloadEnded`, so code that sees the end of a successful download also
            // finds it finished. A failure sets just `downloadEnded`.
            downloadFinished = true;
            flags.downloadEnded = true;
            break;
        default:
            break;
    }
    std::fflush(stdout);
    return 1;
}

std::string SetupDlg::Option() const {
    // The method is const but locking changes the mutex, hence the cast. The returned copy is made
    // before the guard lets go.
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(choicesLock));
    return option;
}

std::string SetupDlg::Source() const {
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(choicesLock));
    return source;
}
