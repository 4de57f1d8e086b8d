#include "download/DownloaderCurl.h"

#include "app/ILog.h"
#include "download/schedule/Dispatcher.h"
#include "download/transfer/LinkSpeed.h"
#include "download/transfer/HandOffHold.h"
#include "download/transfer/PartialFile.h"
#include "download/start/ManifestReader.h"
#include "download/mirrors/MirrorProbe.h"
#include "download/mirrors/MirrorUrl.h"
#include "download/schedule/RangePlan.h"
#include "download/verify/ResumeScan.h"
#include "download/transfer/RangeTransfer.h"
#include "net/TransferPolicy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

bool CreateDownloader(IDownloader** out) {
    if (out == nullptr) return false;
    *out = new DownloaderCurl();
    return true;
}

DownloaderCurl::DownloaderCurl() : DownloadStarter(static_cast<IStartHooks&>(*this)) {
    TransferPolicy::InitProcess();
}

DownloaderCurl::~DownloaderCurl() {
    Stop();
    JoinWorker();
    dispatcher.reset();
    JoinLinkThreads();
}

void DownloaderCurl::JoinLinkThreads() { linkThreads.JoinAll(); }

void DownloaderCurl::ResetAttempt() {
    // The threads of an earlier attempt end before its state is cleared: one still at work
    // could otherwise claim this attempt's end. A start while one runs replaces it.
    if (running) Stop();
    JoinWorker();
    dispatcher.reset();
    JoinLinkThreads();
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    cancelled = false;
    probeStopped = false;
    probedAhead.reset();
    running = false;
    downloaded = 0;
    curlError = 0;
    error = NoError;
    failedUrl.clear();
    repairUrl.clear();
    checks.Reset();
    status = kDownloadIdle;
    mirrors.ForgetSwitches();
    completion.Reset();
    earlier = ExistingFile();
    finalPath.clear();
    partialPath.clear();
}

void DownloaderCurl::MarkRunning() { running = true; }

void DownloaderCurl::ManifestUnreadable() { error = ConfigLoadError; }

void DownloaderCurl::StartFailed(bool noThread) {
    if (noThread) {
        NoThread("the start worker");
        EndDownload(kDownloadFailed, -1, 0, 0);
        return;
    }
    EndDownload(status == kDownloadTooNew ? kDownloadTooNew : kDownloadFailed, -1, 0, 0);
}

void DownloaderCurl::NoThread(const char* what) {
    WriteLog("Download_Thread : the system could not start %s.\n", what);
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    error = DownloadMallocError;
    running = false;
}

HRESULT DownloaderCurl::ReadManifest(IXMLParse* document, const char* path) {
    ManifestReading reading;
    HRESULT result = ManifestReader::Read(document, path, &reading);
    if (reading.tooNew) status = kDownloadTooNew;
    if (FAILED(result)) {
        error = reading.error;
        return result;
    }
    // A file verified by an earlier run already carries the final name.
    if (ResumeScan::Scan(reading.item, &cancelled).release) {
        PartialFile::Discard(PartialFile::PathFor(reading.item.path));
        EndDownload(kDownloadFinished, NoNeedDownload, 0, 1);
        return S_OK;
    }
    if (cancelled) return E_ABORT;
    if (!UsePartialName(&reading.item)) {
        error = DownloadExeError;
        return E_FAIL;
    }
    // The file is this download's from before it is read: no other download can change
    // it under the scan, nor truncate it later.
    bool existed = false;
    if (!output.Hold(reading.item.path, &existed)) {
        error = DownloadExeError;
        return E_FAIL;
    }
    // A file already there is accepted by the same rule as a finished download; what it
    // holds of the release otherwise is kept.
    ExistingFile existing = existed ? ScanWhileProbing(reading.item) : ExistingFile();
    if (cancelled) {
        CloseFile();
        return E_ABORT;
    }
    if (existing.release) {
        EndDownload(kDownloadFinished, NoNeedDownload, 0, 1);
        return S_OK;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        earlier = std::move(existing);
    }
    return BeginDownload(reading.item);
}

// A restart spends its first moments reading what it kept and asking the mirrors; the two
// wait on different things, so they run side by side.
ExistingFile DownloaderCurl::ScanWhileProbing(const DownloadItem& target) {
    ProbedMirrors probed;
    std::thread probes;
    try {
        probes = std::thread([&] {
            probed.result =
                MirrorSelector(&probeStopped, Proxy()).Select(target, target.size, &probed.choice);
        });
    } catch (const std::system_error&) {
        // The mirrors are then probed after the scan, as for a new download.
        return ResumeScan::Scan(target, &cancelled);
    }
    ExistingFile existing = ResumeScan::Scan(target, &cancelled);
    // A file that is the release needs no mirror: its probes need not run their course.
    if (existing.release) probeStopped = true;
    probes.join();
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (!probeStopped) probedAhead = std::move(probed);
    return existing;
}

bool DownloaderCurl::UsePartialName(DownloadItem* target) {
    const std::string partial = PartialFile::PathFor(target->path);
    if (partial.size() >= sizeof(target->path)) {
        WriteLog("Download_BeginDownload : the partial file's path is too long (%s).\n",
                 partial.c_str());
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    finalPath = target->path;
    partialPath = partial;
    // An earlier download of this path may still hold its file: the new one replaces it.
    HandOffHold::Release(WidePath(finalPath.c_str()));
    std::memcpy(target->path, partial.c_str(), partial.size() + 1);
    return true;
}

// The verified file takes its final name, then stays held under it until the hand-off
// holds it: renaming a held file would be refused.
bool DownloaderCurl::TakeFinalName() {
    if (!partialPath.empty()) {
        // The digest thread reads the file until it ends; an open file cannot be renamed.
        checks.Release();
        if (!PartialFile::Promote(partialPath, finalPath)) return false;
    }
    // A file that cannot be held is still the verified release (the hand-off checks it
    // again); the failure is logged.
    HandOffHold::Take(WidePath(partialPath.empty() ? item.path : finalPath.c_str()));
    return true;
}

HRESULT DownloaderCurl::BeginDownload(const DownloadItem& manifest) {
    if (OutPathTooLong()) {
        WriteLog("Download_BeginDownload : the output path is missing or too long.\n");
        error = DownloadExeError;
        return E_FAIL;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        item = manifest;
        total = item.size;
    }
    if (CheckDownload(item) != S_OK) {
        WriteLog("Error : BeginDownload (CheckDownload(siItem) != S_OK).\n");
        // No mirror: a file this attempt made goes again rather than wait for the next one.
        CloseFile();
        if (!cancelled) {
            status = kDownloadFailed;
            error = DownloadCheckUrlError;
        }
        return E_FAIL;
    }
    // A new attempt starts only after the threads of an earlier one have ended.
    dispatcher.reset();
    JoinLinkThreads();
    ExistingFile existing;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        if (cancelled) return E_ABORT;
        downloaded = 0;
        total = item.size;
        // What the manifest's reading found at the path counts for this download only.
        existing = std::move(earlier);
        earlier = ExistingFile();
    }
    // Preparing the file touches the disk: not under the lock that progress reads take.
    bool existed = false;
    std::vector<bool> keeping;
    if ((!output.IsOpen() && !output.Hold(item.path, &existed)) ||
        !output.Prepare(item, existing, &keeping)) {
        error = DownloadExeError;
        return E_FAIL;
    }
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (cancelled) return E_ABORT;
    kept = std::move(keeping);
    checks.Begin(item, kept);
    WriteLog("Download_BeginDownload : OpenFile(%d), Mutex(%d), File(%s).\n", 1, 1, item.path);
    if (existing.present) {
        WriteLog("Download_BeginDownload : kept %d of %d chunks of the file already there.\n",
                 existing.KeptCount(), static_cast<int>(item.chunkHashes.size()));
    }
    return InitDownload();
}

HRESULT DownloaderCurl::CheckDownload(DownloadItem& manifest) {
    mirrors.ForgetCdnUse();
    std::optional<ProbedMirrors> ahead = Locked([&] { return std::exchange(probedAhead, {}); });
    MirrorChoice choice;
    HRESULT result = E_FAIL;
    if (ahead) {
        choice = std::move(ahead->choice);
        result = ahead->result;
    } else {
        result = MirrorSelector(&cancelled, Proxy()).Select(manifest, manifest.size, &choice);
    }
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    mirrors.Take(choice);
    manifest.linksPerUrl = choice.linksPerUrl;
    return result;
}

HRESULT DownloaderCurl::InitDownload() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    int count = static_cast<int>(mirrors.Used().size());
    if (count < 1) {
        error = DownloadUrlCountError;
        return E_INVALIDARG;
    }
    downloaded = 0;
    int per = item.linksPerUrl >= 1 && item.linksPerUrl <= 10 ? item.linksPerUrl : 2;
    linksPlanned = count * per;
    links.Clear();
    if (!cancelled) running = true;
    std::vector<PlannedRange> first = ranges.Plan(total, kept, count, per);
    // What an earlier run left counts as done, so that progress runs from there to the end.
    downloaded = ranges.KeptBytes();
    for (const PlannedRange& range : first) {
        const char* url = mirrors.Used()[static_cast<size_t>(range.mirror)].url;
        BeginDownloadItem(links.Add(url, range.start, range.end, 0));
        if (error == DownloadMallocError) return E_FAIL;
    }
    dispatcher.reset(new Dispatcher(*this));
    if (!dispatcher->Start()) {
        NoThread("the dispatcher");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT DownloaderCurl::BeginDownloadItem(LinkItem& link) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (cancelled || !running) {
        link.state = kLinkRetired;
        return E_ABORT;
    }
    ILinkOwner& owner = *this;
    auto transfer = std::make_unique<RangeTransfer>(owner, link, item.size, proxy);
    link.handle = transfer->Handle();
    link.state = kLinkRunning;
    int number = 0;
    if (!linkThreads.Start(std::move(transfer), &number)) {
        link.handle = nullptr;
        link.state = kLinkRetired;
        WriteLog("Download_BeginDownloadItem : id(%d) has no thread.\n", link.id);
        NoThread("a link's thread");
        return E_FAIL;
    }
    WriteLog("Download_BeginDownloadItem : id(%d) thread(%d).\n", link.id, number);
    return S_OK;
}

HRESULT DownloaderCurl::Stop() {
    cancelled = true;
    probeStopped = true;
    running = false;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        checks.Stop();
        for (auto& entry : links.All()) entry.second.state = kLinkRetired;
        total = 0;
        downloaded = 0;
    }
    CloseFile();
    return S_OK;
}

bool DownloaderCurl::NearlyDone() const {
    // Of what this run fetches: what an earlier run left says nothing about stalls now.
    int64_t kept = ranges.KeptBytes();
    return total > kept && (downloaded - kept) * 10 > (total - kept) * 9;
}

size_t DownloaderCurl::WriteLinkData(LinkItem& link, const char* data, size_t size) {
    int64_t offset = 0;
    size_t taken = ClaimLinkData(link, size, &offset);
    // The disk write runs without the lock that progress readers take: a slow disk holds
    // up this link, never the window.
    bool wrote = taken > 0 && output.WriteAt(data, taken, offset);
    bool failed = false;
    int done = 0, all = 0;
    size_t written = RecordLinkData(link, offset, taken, wrote, &failed, &done, &all);
    // Notifications go out without the lock, so a callback may call back in freely.
    if (failed) {
        EndDownload(kDownloadFailed, DownloadExeError, done, all);
    } else if (written > 0) {
        completion.Notify(3, done, all);
    }
    return written;
}

size_t DownloaderCurl::ClaimLinkData(LinkItem& link, size_t size, int64_t* offset) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    *offset = link.pos;
    // A stopped download takes nothing more.
    if (link.pos > link.end || !running || !output.IsOpen()) return 0;
    size_t taken =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), link.end - link.pos + 1));
    // The link's position passes the block before it is written, so that a split or a move
    // of the link meanwhile starts behind it.
    link.pos += static_cast<int64_t>(taken);
    return taken;
}

size_t DownloaderCurl::RecordLinkData(LinkItem& link, int64_t offset, size_t taken, bool wrote,
                                      bool* failed, int* done, int* all) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    size_t written = wrote ? taken : 0;
    if (wrote) {
        downloaded = std::min(downloaded + static_cast<int64_t>(taken), total);
        checks.OnWritten(offset, static_cast<int64_t>(taken));
    } else if (taken > 0) {
        // The block is not on disk: the link has not got this far. A download stopped while
        // the block was under way closed the file, which is no write error.
        link.pos = std::min(link.pos, offset);
        *failed = running;
    }
    *done = static_cast<int>(downloaded);
    *all = static_cast<int>(total);
    LinkSpeed::OnReceived(link, static_cast<int64_t>(written), GetTickCount());
    return written;
}

bool DownloaderCurl::ShouldAbortLink(const LinkItem& link) {
    if (cancelled || !running) return true;
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return link.state == kLinkRetired || link.state == kLinkFailed;
}

void DownloaderCurl::OnLinkEnded(LinkItem& link, int result, bool badReply) {
    int state;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        RangeTransfer::Settle(link, result, badReply, GetTickCount());
        state = link.state;
        result = link.result;
        StartWaitingWork();
    }
    CheckFinish(link);
    if (result == CURLE_OK || state == kLinkRetired) {
        WriteLog("Download_Internal Finish (%d).\n", link.id);
    } else {
        WriteLog("Download_Internal ERROR ID(%d), Result(%d).\n", link.id, result);
    }
}

void DownloaderCurl::CheckFinish(LinkItem& link) {
    int state;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        state = link.state;
    }
    WriteLog("Download_CheckFinish.\n");
    completion.Notify(7, link.id, state);
    checks.VerifyWhenIdle();
}

void DownloaderCurl::StartWaitingWork() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    while (running && links.Busy() < linksPlanned) {
        if (checks.StartWaitingRepair()) continue;
        PlannedRange range;
        if (!ranges.TakeWaiting(&range)) return;
        const LinkItem* best = links.Fastest(nullptr);
        std::string url = best ? best->url : mirrors.Used()[static_cast<size_t>(range.mirror)].url;
        BeginDownloadItem(links.Add(url, range.start, range.end, 0));
    }
}

void DownloaderCurl::FailForGood(const LinkItem& link) {
    running = false;
    error = checks.Repairing() ? RepairFailError : DispatchFailError;
    curlError = link.result;
    failedUrl = link.url;
}

bool DownloaderCurl::Concluded() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return cancelled || completion.Reported() || status == kDownloadFinished;
}

void DownloaderCurl::EndDownload(int newStatus, int newError, int a, int b) {
    running = false;
    if (newStatus == kDownloadFinished && !cancelled) {
        output.HandOver();
    } else {
        CloseFile();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        if (cancelled || !completion.Claim()) return;
        if (newStatus == kDownloadFinished && !TakeFinalName()) {
            newStatus = kDownloadFailed;
            newError = DownloadExeError;
        }
        // A thread that could not start is the cause of whatever failure follows it.
        if (newError >= 0 && error != DownloadMallocError) error = newError;
        status = newStatus;
    }
    completion.Notify(newStatus == kDownloadFinished ? 5 : 4, a, b);
}

void DownloaderCurl::Counters(int* done, int* all) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    *done = static_cast<int>(downloaded);
    *all = static_cast<int>(total);
}

void DownloaderCurl::CloseFile() { output.Close(); }

HRESULT DownloaderCurl::SetCallback(DownloadCallback function) {
    return completion.SetCallback(std::move(function));
}

HRESULT DownloaderCurl::GetProgress(ProgressSnapshot* snapshot) {
    if (snapshot == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    snapshot->linksPlanned = linksPlanned;
    snapshot->total = total;
    snapshot->downloaded = downloaded;
    snapshot->links = links.All();
    return S_OK;
}

void DownloaderCurl::SetProxy(const DownloadProxy& settings) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    proxy = settings;
}
