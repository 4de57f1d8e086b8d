// The setup dialog's flow: the checks before an installation, the download of the
// offline installer and the hand-off to it, and the finishing web pages.
#include "setup/SetupDlg.h"

#include "app/AnsiText.h"
#include "app/AppInstance.h"
#include "app/ILog.h"
#include "app/ProductConfig.h"
#include "download/start/IXMLParse.h"
#include "download/start/ManifestReader.h"
#include "download/transfer/PartialFile.h"
#include "install/FolderHelpers.h"
#include "install/ShellLaunch.h"
#include "lang/Language.h"
#include "setup/DownloadOutcomeBuilder.h"
#include "setup/InstallLocation.h"
#include "setup/SetupFileName.h"
#include "skin/SkinMessageBox.h"
#include "stats/StatsReporter.h"
#include "sysinfo/MachineId.h"

namespace {

// Resource numbers of the two download manifests, stored under the resource type "xml";
// LoadManifestText picks one by x64Mode.
constexpr int kManifest32 = 501;
constexpr int kManifest64 = 502;
constexpr int kUpdateEntry = 46;

// Takes the parent of the Documents folder: C:\Users\me\Documents gives C:\Users\me, and a
// Documents folder moved to D:\Docs gives "D:", so the download lands beside it on that drive. The
// result is empty when the shell cannot name the folder.
std::wstring ProfileFolder() {
    wchar_t documents[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
        return L"";
    std::wstring path = documents;
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(0, cut);
}

}  // namespace

// The suffix needs both platform 17 and x64Mode; in every other case, a missing product
// configuration included, the name comes back unchanged.
std::string SetupDlg::DecorateKeyName(const std::string& name) {
    auto config = GetProductConfig();
    if (config && config->GetPlatform() == 17 && x64Mode) return name + " (x64)";
    return name;
}

std::string SetupDlg::GetDisplayName() { return setupHeader.DisplayName(); }

// Like the other location queries here, this builds an InstallLocation for the one call, so the
// answer follows the x64Mode and setupHeader of that moment.
std::string SetupDlg::FindOldInstallPath() {
    return InstallLocation(*GetProductConfig(), x64Mode, setupHeader).FindOldInstallPath();
}

bool SetupDlg::IsNewInstallEx(const std::wstring& path) {
    return InstallLocation(*GetProductConfig(), x64Mode, setupHeader).IsNewInstallEx(path);
}

bool SetupDlg::CheckOldUninstallEntry() {
    return InstallLocation(*GetProductConfig(), x64Mode, setupHeader).CheckOldUninstallEntry();
}

bool SetupDlg::IsInstallAllowed() { return true; }

bool SetupDlg::IsSystemSupported() {
    return InstallLocation::IsSystemSupported(
        static_cast<DWORD>(GetProductConfig()->GetSupportedSystems()));
}

std::wstring SetupDlg::GetDefaultInstallPath() {
    return InstallLocation(*GetProductConfig(), x64Mode, setupHeader).GetDefaultInstallPath();
}

int SetupDlg::GetInstallType() {
    return InstallLocation(*GetProductConfig(), x64Mode, setupHeader).GetInstallType();
}

std::string SetupDlg::GetUserEmail() { return ""; }

int SetupDlg::MapInstallProgress(int value) { return value; }

void SetupDlg::OnBtnBrower() {
    InstallLocation location(*GetProductConfig(), x64Mode, setupHeader);
    // Text in the edit field wins over the stored path, so browsing starts from what the user
    // typed. The stored path serves when the field is empty or does not exist.
    std::wstring path = controls.PathEdit() != nullptr ? controls.ReadPath() : L"";
    if (path.empty()) {
        std::lock_guard<std::mutex> guard(choicesLock);
        path = installPath;
    }
    // The folder dialog runs without choicesLock, since a worker that needs the choices would
    // otherwise wait until the user answered. A false result leaves both the stored path and the
    // edit field as they were.
    if (!location.BrowseForInstallPath(path, GetLangText(17), hwnd)) return;
    {
        std::lock_guard<std::mutex> guard(choicesLock);
        installPath = path;
    }
    controls.WritePath(path);
}

// Returns true only when the installation may start. Each refusal has already shown its own
// message by then, so a caller need not explain it again.
bool SetupDlg::CheckBeforeInstall() {
    if (!IsInstallAllowed()) {
        WriteLog("OnBtnInstall(MySkinMessagxBox)");
        ShowCheckFailure(33);
        return false;
    }
    InstallLocation location(*GetProductConfig(), x64Mode, setupHeader);
    std::wstring path, typed = controls.ReadPath();
    {
        std::lock_guard<std::mutex> guard(choicesLock);
        path = installPath;
    }
    // On a page without the edit control there is no typed text, so the stored path is checked in
    // its place.
    if (controls.PathEdit() == nullptr) typed = path;
    bool changed = false;
    InstallLocation::CheckResult result = location.CheckBeforeInstall(typed, path, changed);
    {
        std::lock_guard<std::mutex> guard(choicesLock);
        // Stored before the result is examined, so a refused check also keeps whatever path the
        // check left behind.
        installPath = path;
    }
    switch (result) {
        case InstallLocation::CheckResult::Passed:
            // The download goes under the profile folder, not the install path, so a good install
            // path says nothing about its length. It is tested here, before any page changes, and
            // changeInstallPath is set only once both checks have passed.
            if (!DownloadPathFits()) {
                ShowCheckFailure(InstallLocation::kPathTooLongEntry);
                return false;
            }
            if (changed) flags.changeInstallPath = true;
            return true;
        case InstallLocation::CheckResult::Needs64BitSystem:
            ShowCheckFailure(36);
            return false;
        case InstallLocation::CheckResult::Unsupported:
            ShowCheckFailure(33);
            return false;
        case InstallLocation::CheckResult::BadPath:
            ShowCheckFailure(InstallLocation::kBadPathEntry);
            return false;
        case InstallLocation::CheckResult::PathTooLong:
            ShowCheckFailure(InstallLocation::kPathTooLongEntry);
            return false;
        case InstallLocation::CheckResult::CannotWrite:
            ShowCheckFailure(InstallLocation::kCannotWriteEntry);
            return false;
        case InstallLocation::CheckResult::ProtectedFolder:
            ShowCheckFailure(InstallLocation::kProtectedFolderEntry);
            return false;
        case InstallLocation::CheckResult::NetworkFolder:
            ShowCheckFailure(InstallLocation::kNetworkFolderEntry);
            return false;
        case InstallLocation::CheckResult::NoSpace:
            ShowCheckFailure(35);
            return false;
    }
    // Reached only for a result without a case above; it counts as a refusal.
    return false;
}

// The leading :: selects the free function. The member ShowMessageBox takes two strings and would
// hide it inside this class.
void SetupDlg::ShowCheckFailure(int entry) {
    std::wstring title = AnsiToWide(GetDisplayName());
    ::ShowMessageBox(hwnd, title.c_str(), GetLangString(entry), GetLangString(11));
}

void SetupDlg::ParseSetupFileName() {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    SetupFileMarks marks = ::ParseSetupFileName(module);
    // A file name without marks leaves option and source at their earlier values instead of
    // clearing them.
    if (!marks.found) return;
    std::lock_guard<std::mutex> guard(choicesLock);
    option = marks.option;
    source = marks.source;
}

WebPageContext SetupDlg::WebContext() {
    auto config = GetProductConfig();
    WebPageContext context;
    context.rootName = config->GetRootName();
    context.productKey = config->GetProductKey();
    context.x64Mode = x64Mode;
    context.channel = channel;
    context.headerVersion = setupHeader.Version();
    context.machineId = GetMachineId();
    context.email = GetUserEmail();
    context.clientToken = GetStatsUserToken();
    return context;
}

bool SetupDlg::ShowFinishWebPage(bool isNewInstall, bool oldEntry) {
    if (closing) return false;
    int shellResult = -1;
    bool shown =
        ::ShowFinishWebPage(isNewInstall, oldEntry, *GetProductConfig(), WebContext(), shellResult);
    // The shell's result is published only for a page that was shown; otherwise the flag keeps its
    // earlier value, initially -1.
    if (shown) flags.shellExecuteResult = shellResult;
    return shown;
}

void SetupDlg::RunProduct(const std::string& arguments) {
    if (closing) return;
    InstallInputs inputs = GetInstallInputs();
    ::RunProduct(inputs.installPath, inputs.mainExe, arguments, inputs.option, inputs.source);
}

// Returns a copy of the choices taken under one lock, so the installation can work from a
// consistent set without holding choicesLock.
InstallInputs SetupDlg::GetInstallInputs() {
    // Must come before the guard below: ParseSetupFileName locks choicesLock itself, and a
    // std::mutex cannot be locked twice by one thread.
    ParseSetupFileName();
    auto config = GetProductConfig();
    InstallInputs inputs;
    std::lock_guard<std::mutex> guard(choicesLock);
    inputs.installFile = installFile;
    inputs.expectedMd5 = expectedMd5;
    inputs.expectedChunkMd5 = expectedChunkMd5;
    inputs.installPath = installPath;
    // Bit 0 is the desktop shortcut. The initial installOptions of -1 has all bits set, so -1 & 1
    // is 1 and the shortcut is on; a value of 2 would turn it off.
    inputs.desktopShortcut = (installOptions & 1) != 0;
    inputs.runAfterInstall = controls.IsChecked("startAfterCheck");
    inputs.option = option;
    inputs.source = source;
    inputs.productName = config->GetProductName();
    inputs.mainExe = AnsiToWide(x64Mode ? config->GetMainExe64() : config->GetMainExe());
    return inputs;
}

void SetupDlg::SetUacRecordByte(UacRecordByte which, BYTE value) { uacRecord[which] = value; }

void SetupDlg::ClearInstallFile() {
    std::lock_guard<std::mutex> guard(choicesLock);
    installFile.clear();
}

void SetupDlg::StartProgressTimer() { SetTimer(hwnd, kProgressTimer, 500, nullptr); }

void SetupDlg::StopProgressTimer() { KillTimer(hwnd, kProgressTimer); }

// On the window's thread the work runs at once, because waiting there for a posted message would
// block the very thread that has to handle it. A worker's call waits for the work, which is why
// callers can pass lambdas that capture their locals by reference.
void SetupDlg::RunOnUiThread(const std::function<void()>& work) {
    if (OnUiThread()) {
        if (!closing) work();
        return;
    }
    uiCalls.RunAndWait(work,
                       [this] { return PostMessageW(hwnd, kRunQueuedMessage, 0, 0) != FALSE; });
}

int SetupDlg::ShowQuestionBoxSized(const std::wstring& title, const std::wstring& message,
                                   const std::wstring& button1, const std::wstring& button2,
                                   int width, int height) {
    // This value is what the caller gets when the question is not shown because the window is
    // closing.
    int answer = kBoxClosedOtherwise;
    RunOnUiThread([&] {
        answer = ::ShowQuestionBoxSized(hwnd, title.c_str(), message.c_str(), button1.c_str(),
                                        button2.c_str(), width, height);
    });
    return answer;
}

void SetupDlg::ShowMessageBox(const std::wstring& title, const std::wstring& message) {
    RunOnUiThread(
        [&] { ::ShowMessageBox(hwnd, title.c_str(), message.c_str(), GetLangString(11)); });
}

void SetupDlg::ReportInstallStart() {
    if (reporter) reporter->MarkInstallStart();
}

void SetupDlg::ReportInstallResult(bool succeeded, int errorCode, const std::string& errorName,
                                   bool shown) {
    if (!reporter) return;
    InstallOutcome outcome;
    outcome.ok = succeeded;
    outcome.errorCode = errorCode;
    outcome.errorText = errorName;
    outcome.showThankyou = shown;
    reporter->MarkInstallEnd(outcome);
}

// Builds the text only and touches no disk. With product name App and setupVersion 1.2 the file is
// App(1.2).exe; with no version it is App.exe.
std::wstring SetupDlg::DownloadTargetText() const {
    const std::wstring profile = ProfileFolder();
    if (profile.empty()) return L"";
    auto config = GetProductConfig();
    std::wstring name = AnsiToWide(config->GetProductName());
    if (!setupVersion.empty()) name += L"(" + AnsiToWide(setupVersion) + L")";
    name += L".exe";
    const wchar_t separator = platform::kPathSeparator;
    return profile + separator + L"Downloads" + separator + GetProductFolderPathW() + separator +
           name;
}

std::wstring SetupDlg::DownloadTargetPath() const {
    const std::wstring target = DownloadTargetText();
    // The downloader takes the path as UTF-8 text in a MAX_PATH buffer, and writes the
    // file under its longer partial name until it verifies.
    const std::wstring partial = PartialFile::PathFor(target);
    // Both lengths count, since UTF-8 can be longer than the wide text: 100 Chinese characters are
    // 100 wide characters but 300 bytes, over the limit of 260. Using >= keeps room for the
    // terminating null, so 259 is the longest that passes.
    if (partial.size() >= MAX_PATH || WideToUtf8(partial).size() >= MAX_PATH) return L"";
    return target;
}

bool SetupDlg::DownloadPathFits() const {
    if (!DownloadTargetPath().empty()) return true;
    // DownloadTargetPath is empty both for an unknown profile folder and for a path that is too
    // long; the unchecked text tells the two apart for the log.
    const std::wstring target = DownloadTargetText();
    WriteLog("OnBtnInstall(MySkinMessagxBox)");
    if (target.empty()) {
        WriteLog("Download path refused: the Downloads folder cannot be found.\n");
    } else {
        const std::wstring partial = PartialFile::PathFor(target);
        WriteLog("Download path refused: too long, %u characters (%s).\n",
                 static_cast<unsigned>(partial.size()), WideToAnsi(partial).c_str());
    }
    return false;
}

std::string SetupDlg::LoadManifestText() const {
    HINSTANCE instance = GetAppInstance();
    HRSRC found =
        FindResourceW(instance, MAKEINTRESOURCEW(x64Mode ? kManifest64 : kManifest32), L"xml");
    if (found == nullptr) return "";
    HGLOBAL loaded = LoadResource(instance, found);
    DWORD size = SizeofResource(instance, found);
    const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    // The resource has no terminating null to rely on, so the length comes from SizeofResource. A
    // failure at any step gives an empty string, which DoInstall treats as a failed download.
    return data ? std::string(data, size) : std::string();
}

// Detaches the pointer under paintLock first, so a painter holding that lock sees either a live
// downloader or null. Raw copies of the pointer must not be used after this call. With no
// downloader it does nothing.
void SetupDlg::ReleaseDownloader() {
    IDownloader* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        old = downloader;
        downloader = nullptr;
    }
    if (old == nullptr) return;
    // Its destruction waits for its link threads; the flow does not.
    std::lock_guard<std::mutex> guard(releaseLock);
    // The thread is kept in releaseThreads rather than detached, so that it can still be joined;
    // destroying a joinable std::thread would end the process.
    releaseThreads.emplace_back([old] { delete old; });
}

// One complete attempt, blocking its thread from start to finish. A failed download ends on page 3
// and a good one goes to page 1 and the installer, while a close noticed on the way returns
// without changing the page. It can run again for a retry, so it resets the state of the previous
// attempt first.
void SetupDlg::DoInstall() {
    downloadStarted = true;
    {
        std::lock_guard<std::mutex> guard(handOffLock);
        handedOff = false;
    }
    if (reporter) reporter->MarkInstallRequested();
    const std::wstring target = DownloadTargetPath();
    const std::string targetUtf8 = WideToUtf8(target);
    if (!target.empty()) CreateParentDirectories(target);
    // An attempt that stopped at the manifest or path check below left its downloader in place; it
    // is released here before the new one takes over the pointer.
    ReleaseDownloader();
    IDownloader* created = nullptr;
    CreateDownloader(&created);
    if (reporter) reporter->MarkDownloadStart();
    // Must be cleared before the download starts. WaitForDownload ends when nothing is running and
    // this flag is set, so a leftover true could end the wait before the transfer got going.
    flags.downloadEnded = false;
    flags.alreadyDownloaded = false;
    downloadPercent = 0;
    downloadFinished = false;
    // Set before StartFromText so that no early event is missed.
    created->SetCallback([this](int code, int a, int b) { return OnDownloadEvent(code, a, b); });
    {
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        downloader = created;
        // Reset under the same lock that publishes the downloader, so a repaint cannot pair the
        // new download with the old speed figures.
        if (painter) painter->ResetSpeed();
    }
    const std::string manifest = LoadManifestText();
    if (manifest.empty() || target.empty() || targetUtf8.size() >= MAX_PATH) {
        if (!manifest.empty()) WriteLog("Download Failed. Show retry.\n");
        SetPage(3);
        return;
    }
    {
        // The hand-off checks the file again by the digests the download accepted it by.
        std::shared_ptr<IXMLParse> document;
        ManifestReading reading;
        if (SUCCEEDED(CreateXMLParse(&document)) &&
            document->LoadFromMemory(manifest.c_str(), manifest.size()) &&
            ManifestReader::Read(document.get(), "", &reading) == S_OK) {
            // Both digests change under one lock, so GetInstallInputs cannot copy the whole-file
            // hash of one manifest with the chunk hashes of another.
            std::lock_guard<std::mutex> guard(choicesLock);
            expectedMd5 = reading.item.wholeHash;
            expectedChunkMd5 = reading.item.chunkHashes;
        }
    }
    created->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()), targetUtf8.c_str());
    flags.downloadStartTick = GetTickCount();
    WaitForDownload();
    if (closing) {
        // The partial file stays for a later run; nothing more is fetched.
        created->Stop();
        return;
    }

    // Taken before the two-second pause, so the pause is not counted; 12900 ms gives 12. Unsigned
    // subtraction also survives the tick counter's wrap: from 0xFFFFFF00 to 0x200 is 768 ms.
    DWORD seconds = (GetTickCount() - flags.downloadStartTick) / 1000;
    Sleep(2000);
    if (closing) return;
    // A file that was already there counts as one second, whatever the measured time.
    if (flags.alreadyDownloaded) seconds = 1;
    flags.downloadSeconds = seconds;
    // Everything the reports need is read from the downloader from here on, before
    // ReleaseDownloader hands it to another thread for deletion.
    const int result = created->GetStatus();
    WriteLog("Download Finish Result : %s(%d).\n",
             result == kDownloadFinished ? "succeed" : "failed", result);
    if (reporter) {
        reporter->MarkDownloadEnd(BuildDownloadOutcome(*created, result));
    }
    downloadSucceeded = result == kDownloadFinished;
    downloadError = static_cast<int>(created->GetError());
    downloadErrorName = created->GetErrorName();
    usedCdn = created->IsUsingCdn();
    created->Stop();
    ReleaseDownloader();
    DeleteFileW((target + L".cfg").c_str());

    // A finished status is not enough: if the file is no longer on disk, the flow falls through to
    // the retry page.
    if (result == kDownloadFinished &&
        GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        WriteLog("Begin install...\n");
        {
            std::lock_guard<std::mutex> guard(choicesLock);
            // Set before the installer runs, because the installer gets this dialog as its host
            // and GetInstallInputs supplies the file from here.
            installFile = target;
        }
        SetPage(1);
        animationStage = 1;
        Sleep(1000);
        installer.RunProductInstaller(*this);
        return;
    }
    if (result == kDownloadTooNew) {
        WriteLog("Download Failed. App need update.\n");
        // Waits until the user dismisses the box, so the retry page appears only afterwards.
        ShowUpdateMessage();
    } else {
        WriteLog("Download Failed. Show retry.\n");
    }
    SetPage(3);
}

// Needs a downloader in place, and one that outlives the call: the pointer is copied under
// paintLock, but the loop then uses it without the lock.
void SetupDlg::WaitForDownload() {
    IDownloader* current = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(paintLock);
        current = downloader;
    }
    DWORD lastCdnCheck = GetTickCount();
    // Both conditions are needed. Not running may just mean not yet started, and an end flag alone
    // may come while the downloader is still busy. Closing ends the wait within about 100 ms.
    while (!closing && !(!current->IsRunning() && flags.downloadEnded)) {
        Sleep(100);
        // Samples the CDN state about once a second, roughly every tenth pass, so usedCdn is
        // current even if the user closes midway.
        if (GetTickCount() - lastCdnCheck >= 1000) {
            usedCdn = current->IsUsingCdn();
            lastCdnCheck = GetTickCount();
        }
    }
}

void SetupDlg::ShowUpdateMessage() {
    const std::wstring text = GetLangText(kUpdateEntry);
    RunOnUiThread([&] { MessageBoxW(hwnd, text.c_str(), L"ERROR", MB_OK); });
}
