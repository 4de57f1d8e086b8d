#include "download/DownloaderCurl.h"

#include "app/ILog.h"
#include "download/ChunkVerifier.h"
#include "download/Dispatcher.h"
#include "download/LinkSpeed.h"
#include "download/ManifestReader.h"
#include "download/Md5Digest.h"
#include "download/MirrorProbe.h"
#include "download/MirrorUrl.h"
#include "download/RangePlan.h"
#include "download/ResumeScan.h"
#include "download/RangeTransfer.h"
#include "net/TransferPolicy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <system_error>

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
    running = false;
    downloaded = 0;
    curlError = 0;
    error = NoError;
    failedUrl.clear();
    repairUrl.clear();
    repairing = false;
    status = kDownloadIdle;
    mirrors.ForgetSwitches();
    completion.Reset();
    verifying = false;
    earlier = ExistingFile();
    repairs.Reset();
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
    // The file is this download's from before it is read: no other download can change
    // it under the scan, nor truncate it later.
    bool existed = false;
    if (!output.Hold(reading.item.path, &existed)) {
        error = DownloadExeError;
        return E_FAIL;
    }
    // A file already there is accepted by the same rule as a finished download; what it
    // holds of the release otherwise is kept.
    ExistingFile existing = existed ? ResumeScan::Scan(reading.item, &cancelled) : ExistingFile();
    if (cancelled) return E_ABORT;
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
    verification.Begin(item, kept);
    WriteLog("Download_BeginDownload : OpenFile(%d), Mutex(%d), File(%s).\n", 1, 1, item.path);
    if (existing.present) {
        WriteLog("Download_BeginDownload : kept %d of %d chunks of the file already there.\n",
                 existing.KeptCount(), static_cast<int>(item.chunkHashes.size()));
    }
    return InitDownload();
}

HRESULT DownloaderCurl::CheckDownload(DownloadItem& manifest) {
    mirrors.ForgetCdnUse();
    MirrorChoice choice;
    HRESULT result = MirrorSelector(&cancelled, Proxy()).Select(manifest, manifest.size, &choice);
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
    running = false;
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    CloseFile();
    verification.Stop();
    for (auto& entry : links.All()) entry.second.state = kLinkRetired;
    total = 0;
    downloaded = 0;
    return S_OK;
}

bool DownloaderCurl::NearlyDone() const {
    // Of what this run fetches: what an earlier run left says nothing about stalls now.
    int64_t kept = ranges.KeptBytes();
    return total > kept && (downloaded - kept) * 10 > (total - kept) * 9;
}

size_t DownloaderCurl::WriteLinkData(LinkItem& link, const char* data, size_t size) {
    bool failed = false;
    int done = 0, all = 0;
    size_t written = RecordLinkData(link, data, size, &failed, &done, &all);
    // Notifications go out without the lock, so a callback may call back in freely.
    if (failed) {
        EndDownload(kDownloadFailed, DownloadExeError, done, all);
    } else if (written > 0) {
        completion.Notify(3, done, all);
    }
    return written;
}

size_t DownloaderCurl::RecordLinkData(LinkItem& link, const char* data, size_t size, bool* failed,
                                      int* done, int* all) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (link.pos > link.end) return 0;
    size_t taken =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), link.end - link.pos + 1));
    size_t written = 0;
    // A stopped download takes nothing more.
    if (running && output.IsOpen()) {
        if (output.WriteAt(data, taken, link.pos)) {
            written = taken;
            downloaded = std::min(downloaded + static_cast<int64_t>(taken), total);
            verification.OnWritten(link.pos, static_cast<int64_t>(taken));
        } else {
            *failed = true;
        }
    }
    *done = static_cast<int>(downloaded);
    *all = static_cast<int>(total);
    link.pos += static_cast<int64_t>(written);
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
    bool ownVerification = false;
    while (VerifyWhenIdle(&ownVerification)) {
        // Repairs are under way; if they all ended while the file was read, verify again.
    }
}

bool DownloaderCurl::VerifyWhenIdle(bool* ownVerification) {
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        if (*ownVerification) verifying = false;
        *ownVerification = false;
        if (!links.AllEnded() || ranges.AnyWaiting() || repairs.AnyWaiting() || !running ||
            verifying)
            return false;
        verifying = true;
        *ownVerification = true;
    }
    // Verification reads the whole file; no transfer is running, so the lock is free
    // for the progress readers meanwhile.
    bool started = false;
    bool unrepairable = false;
    int result = CheckHash(&started, &unrepairable);
    int done, all;
    Counters(&done, &all);
    if (result == 1) {
        WriteLog("Download_CheckFinish : Finish download.\n");
        EndDownload(kDownloadFinished, -1, done, all);
        return false;
    }
    if (result != 0 || !started || unrepairable) {
        WriteLog("Download_CheckFinish : the file does not verify and cannot be repaired.\n");
        EndDownload(kDownloadFailed, repairing ? RepairFailError : CheckHashError, done, all);
        return false;
    }
    return true;
}

int DownloaderCurl::CheckHash(bool* repairsStarted, bool* unrepairable) {
    int64_t size;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        size = item.size;
    }
    // Repaired chunks were written after their early digests were taken.
    ChunkVerdict verdict = verification.Check(!repairing);
    RepairOutcome repaired =
        repairs.RepairChunks(verdict.badChunks, size, [&](int64_t start, int64_t end) {
            std::lock_guard<std::recursive_mutex> lock(fileLock);
            return running && RepairData(start, end) == S_OK;
        });
    if (repaired.started) repairing = true;
    if (repairsStarted) *repairsStarted = repaired.started;
    if (unrepairable) *unrepairable = repaired.missing;
    return verdict.result < 0 ? E_FAIL : verdict.result;
}

HRESULT DownloaderCurl::RepairData(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    // Damage may be spread over hundreds of chunks: their repairs take turns on as many
    // links as the download planned, never a thread and a connection each at once.
    if (links.Busy() >= linksPlanned) {
        repairs.Wait(start, end);
        WriteLog("Download_RepairData : waits for a free link, start(%d), end(%d).\n",
                 static_cast<int>(start), static_cast<int>(end));
        return S_OK;
    }
    return StartRepair(start, end);
}

HRESULT DownloaderCurl::StartRepair(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    MirrorTarget target = RepairPlanner::Target(links, mirrors, start, end);
    if (target.url.empty()) {
        WriteLog("Download_RepairData : GetBestURL error, start(%d), end(%d).\n",
                 static_cast<int>(start), static_cast<int>(end));
        repairUrl.clear();
        return E_INVALIDARG;
    }
    repairUrl = target.url;
    LinkItem& link = links.Add(target.url, start, end, 0);
    WriteLog("Download_RepairData : GetBestURL Info, start(%d), end(%d), ID(%d).\n",
             static_cast<int>(start), static_cast<int>(end), link.id);
    return BeginDownloadItem(link) == S_OK ? S_OK : E_INVALIDARG;
}

void DownloaderCurl::StartWaitingWork() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    while (running && links.Busy() < linksPlanned) {
        // A repair that finds no mirror now is found again by the next verification.
        int64_t start = 0, end = 0;
        if (repairs.TakeWaiting(&start, &end)) {
            StartRepair(start, end);
            continue;
        }
        PlannedRange range;
        if (!ranges.TakeWaiting(&range)) return;
        const LinkItem* best = links.Fastest(nullptr);
        std::string url = best ? best->url : mirrors.Used()[static_cast<size_t>(range.mirror)].url;
        BeginDownloadItem(links.Add(url, range.start, range.end, 0));
    }
}

void DownloaderCurl::FailForGood(const LinkItem& link) {
    running = false;
    error = repairing ? RepairFailError : DispatchFailError;
    curlError = link.result;
    failedUrl = link.url;
}

void DownloaderCurl::VerifyAtEnd() {
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        if (cancelled || completion.Reported() || status == kDownloadFinished) return;
    }
    int result = CheckHash();
    int done, all;
    Counters(&done, &all);
    if (result == 1) {
        EndDownload(kDownloadFinished, -1, done, all);
        return;
    }
    WriteLog("Download_Dispatch : CheckHash download failed.\n");
    EndDownload(kDownloadFailed, error == NoError ? CheckHashError : -1, done, all);
}

void DownloaderCurl::EndDownload(int newStatus, int newError, int a, int b) {
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        running = false;
        CloseFile();
        if (cancelled || !completion.Claim()) return;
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

void DownloaderCurl::CloseFile() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    output.Close();
}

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
