#include "download/DownloaderCurl.h"

#include "app/ILog.h"
#include "download/ChunkHasher.h"
#include "download/ChunkVerifier.h"
#include "download/Dispatcher.h"
#include "download/Md5Digest.h"
#include "download/MirrorProbe.h"
#include "download/MirrorSelector.h"
#include "download/MirrorUrl.h"
#include "download/RangePlan.h"
#include "download/RangeTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kMaxManifest = 16 * 1048576;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

int ThreadNumber(const std::thread& thread) {
    return static_cast<int>(std::hash<std::thread::id>()(thread.get_id()));
}

void CopyText(char* out, size_t size, const char* text) {
    size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n > 0) std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

bool CreateDownloader(IDownloader** out) {
    if (out == nullptr) return false;
    *out = new DownloaderCurl();
    return true;
}

DownloaderCurl::DownloaderCurl() { InitCurlOnce(); }

DownloaderCurl::~DownloaderCurl() {
    Stop();
    if (worker.joinable()) worker.join();
    dispatcher.reset();
    JoinLinkThreads();
    hasher.reset();
}

void DownloaderCurl::JoinLinkThreads() {
    for (;;) {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::recursive_mutex> lock(fileLock);
            ended.swap(linkThreads);
        }
        if (ended.empty()) return;
        for (auto& thread : ended) thread.join();
    }
}

// ---- Start ----------------------------------------------------------------------

void DownloaderCurl::ResetAttempt() {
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
    switchInfo.clear();
    endReported = false;
    verifying = false;
    repairCounts.clear();
}

void DownloaderCurl::SetOutputPath(const char* path) {
    // A path cut to fit would name another file: such a download fails instead.
    outPathTooLong = path == nullptr || std::strlen(path) >= sizeof(outPath);
    CopyText(outPath, sizeof(outPath), outPathTooLong ? "" : path);
}

void DownloaderCurl::StartWorker(std::function<void()> body) {
    if (worker.joinable()) worker.join();
    // Set before the worker exists, so that a fast failure cannot be overwritten.
    running = true;
    worker = std::thread(std::move(body));
}

void DownloaderCurl::RunLoader(std::function<HRESULT()> load) {
    HRESULT result = load();
    WriteLog(result == S_OK ? "Download_Thread_Download_Cfg : succeed.\n"
                            : "Download_Thread_Download_Cfg : failed.\n");
    if (FAILED(result))
        EndDownload(status == kDownloadTooNew ? kDownloadTooNew : kDownloadFailed, -1, 0, 0);
}

HRESULT DownloaderCurl::StartFromText(const char* text, int length, const char* path) {
    ResetAttempt();
    SetOutputPath(path);
    manifestText = text ? std::string(text, std::strlen(text)) : std::string();
    bool present = text != nullptr;
    StartWorker([this, present, length] {
        RunLoader([&] { return LoadConfigText(present ? manifestText.c_str() : nullptr, length); });
    });
    return S_OK;
}

HRESULT DownloaderCurl::LoadCfgFile(const wchar_t* path, const char* output) {
    ResetAttempt();
    SetOutputPath(output);
    FILE* file = path ? _wfopen(path, L"rb") : nullptr;
    if (file == nullptr) return E_INVALIDARG;
    manifestText.clear();
    char block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof(block), file)) > 0 && manifestText.size() < kMaxManifest) {
        manifestText.append(block, n);
    }
    fclose(file);
    StartWorker([this] {
        RunLoader([&] {
            return LoadConfigText(manifestText.c_str(), static_cast<int>(manifestText.size()));
        });
    });
    return S_OK;
}

HRESULT DownloaderCurl::DownloadCfg(const char* url, const char* output) {
    if (url == nullptr) return E_INVALIDARG;
    ResetAttempt();
    SetOutputPath(output);
    std::string address = url;
    StartWorker([this, address] {
        RunLoader([&] {
            std::string text = MirrorProbe(&cancelled).HttpGetText(address, kMaxManifest);
            return OnCfgDownloaded(text == "error" ? std::string() : text);
        });
    });
    return S_OK;
}

HRESULT DownloaderCurl::OnCfgDownloaded(const std::string& manifest) {
    manifestText = manifest;
    return LoadConfigText(manifest.empty() ? nullptr : manifestText.c_str(),
                          static_cast<int>(manifestText.size()));
}

HRESULT DownloaderCurl::LoadConfigText(const char* text, int length) {
    std::shared_ptr<IXMLParse> document;
    if (text == nullptr || CreateXMLParse(&document) != S_OK ||
        !document->LoadFromMemory(text, static_cast<size_t>(length))) {
        error = ConfigLoadError;
        return E_FAIL;
    }
    return ReadManifest(document.get(), outPath);
}

HRESULT DownloaderCurl::ReadManifest(IXMLParse* document, const char* path) {
    if (document == nullptr) {
        error = ConfigLoadError;
        return E_INVALIDARG;
    }
    DownloadItem manifest;
    CopyText(manifest.path, sizeof(manifest.path), path);
    manifest.linksPerUrl = 2;

    int version = 0;
    if (!document->GetInt("download.version", &version)) {
        status = kDownloadTooNew;
        error = ConfigLoadVersionError;
        return E_ABORT;
    }
    if (version >= 2) {
        status = kDownloadTooNew;
        error = NeedUpdateDownload;
        return E_ABORT;
    }
    if (!document->GetInt("download.size", &manifest.size) || manifest.size <= 0) {
        error = ConfigLoadFileSizeError;
        return E_ABORT;
    }
    int urlCount = 0;
    if (!document->GetInt("download.url.size", &urlCount)) {
        error = ConfigLoadUrlSizeError;
        return E_ABORT;
    }
    char key[64];
    for (int i = 0; i < urlCount && i < kMaxMirrors; ++i) {
        snprintf(key, sizeof(key), "download.url.item_%d.value", i);
        std::string url;
        if (!document->GetString(key, &url)) {
            error = ConfigLoadUrlError;
            return E_ABORT;
        }
        CopyText(manifest.urls[i].url, sizeof(manifest.urls[i].url), url.c_str());
        manifest.urls[i].valid = true;
    }
    int hashCount = 0;
    if (!document->GetInt("download.hash.size", &hashCount)) {
        error = ConfigLoadHashSizeError;
        return E_ABORT;
    }
    for (int j = 0; j < hashCount; ++j) {
        snprintf(key, sizeof(key), "download.hash.item_%d.value", j);
        std::string hash;
        if (!document->GetString(key, &hash)) {
            error = ConfigLoadHashError;
            return E_ABORT;
        }
        if (j == 0) {
            manifest.wholeHash = hash;
        } else {
            manifest.chunkHashes.push_back(hash);
        }
    }
    unsigned char digest[kMd5Size];
    if (GetFileAttributesA(manifest.path) != INVALID_FILE_ATTRIBUTES &&
        Md5OfNamedFile(manifest.path, digest) && Md5UpperText(digest) == manifest.wholeHash) {
        EndDownload(kDownloadFinished, NoNeedDownload, 0, 1);
        return S_OK;
    }
    return BeginDownload(manifest);
}

// ---- Download --------------------------------------------------------------------

HRESULT DownloaderCurl::BeginDownload(const DownloadItem& manifest) {
    if (outPathTooLong) {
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
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (cancelled) return E_ABORT;
    CloseFile();
    total = 0;
    downloaded = 0;
    total = item.size;
    outFile = OpenNarrowPath(item.path, L"wb");
    if (outFile == nullptr) {
        WriteLog("Download_BeginDownload : cannot create the output file (%s), error %d.\n",
                 item.path, errno);
        error = DownloadExeError;
        return E_FAIL;
    }
    // Each received block goes straight to the disk at its offset.
    setvbuf(outFile, nullptr, _IONBF, 0);
    hasher.reset(new ChunkHasher(item.path, total));
    WriteLog("Download_BeginDownload : OpenFile(%d), Mutex(%d), File(%s).\n", outFile ? 1 : 0, 1,
             item.path);
    return InitDownload();
}

HRESULT DownloaderCurl::CheckDownload(DownloadItem& manifest) {
    usingCdn = false;
    MirrorChoice choice;
    HRESULT result = MirrorSelector(&cancelled).Select(manifest, manifest.size, &choice);
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    m_vecUrlCfg = choice.used;
    allUrlInfo = choice.all;
    cdnFallback = choice.fallback;
    manifest.linksPerUrl = choice.linksPerUrl;
    return result;
}

HRESULT DownloaderCurl::InitDownload() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    int mirrors = static_cast<int>(m_vecUrlCfg.size());
    if (mirrors < 1) {
        error = DownloadUrlCountError;
        return E_INVALIDARG;
    }
    downloaded = 0;
    int per = item.linksPerUrl >= 1 && item.linksPerUrl <= 10 ? item.linksPerUrl : 2;
    linksPlanned = mirrors * per;
    links.clear();
    if (!cancelled) running = true;
    for (const PlannedRange& range : PlanRanges(total, mirrors, per)) {
        LinkItem& link =
            NewLink(m_vecUrlCfg[static_cast<size_t>(range.mirror)].url, range.start, range.end, 0);
        BeginDownloadItem(link);
    }
    dispatcher.reset(new Dispatcher(*this));
    dispatcher->Start();
    return S_OK;
}

LinkItem& DownloaderCurl::NewLink(const std::string& url, int64_t start, int64_t end,
                                  int attempts) {
    LinkItem link;
    link.id = static_cast<int32_t>(links.size());
    link.url = url;
    link.start = link.pos = start;
    link.end = end;
    link.lastTick = link.startTick = link.windowTick = GetTickCount();
    link.attempts = attempts;
    LinkItem& stored = links[link.id];
    stored = link;
    return stored;
}

HRESULT DownloaderCurl::BeginDownloadItem(LinkItem& link) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (cancelled || !running) {
        link.state = kLinkRetired;
        return E_ABORT;
    }
    auto transfer = std::make_unique<RangeTransfer>(*this, link, item.size, proxy);
    link.handle = transfer->Handle();
    link.state = kLinkRunning;
    RangeTransfer* body = transfer.release();
    linkThreads.emplace_back([body] {
        std::unique_ptr<RangeTransfer> owned(body);
        owned->Run();
    });
    WriteLog("Download_BeginDownloadItem : id(%d) thread(%d).\n", link.id,
             ThreadNumber(linkThreads.back()));
    return S_OK;
}

HRESULT DownloaderCurl::Stop() {
    cancelled = true;
    running = false;
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    CloseFile();
    if (hasher) hasher->Stop();
    for (auto& entry : links) entry.second.state = kLinkRetired;
    total = 0;
    downloaded = 0;
    return S_OK;
}

// ---- Links -----------------------------------------------------------------------

size_t DownloaderCurl::WriteAt(const char* data, size_t size, int64_t offset, bool* failed) {
    if (!running || outFile == nullptr) return 0;
    if (_fseeki64(outFile, offset, SEEK_SET) != 0 || fwrite(data, 1, size, outFile) != size) {
        int reason = errno;
        WriteLog("Download_WriteAt : cannot write %d bytes at %lld to %s, error %d (%s).\n",
                 static_cast<int>(size), static_cast<long long>(offset), item.path, reason,
                 std::strerror(reason));
        *failed = true;
        return 0;
    }
    downloaded = std::min(downloaded + static_cast<int64_t>(size), total);
    return size;
}

size_t DownloaderCurl::WriteLinkData(LinkItem& link, const char* data, size_t size) {
    bool failed = false;
    int done = 0, all = 0;
    size_t written = RecordLinkData(link, data, size, &failed, &done, &all);
    // Notifications go out without the lock, so a callback may call back in freely.
    if (failed) {
        EndDownload(kDownloadFailed, DownloadExeError, done, all);
    } else if (written > 0) {
        Notify(3, done, all);
    }
    return written;
}

size_t DownloaderCurl::RecordLinkData(LinkItem& link, const char* data, size_t size, bool* failed,
                                      int* done, int* all) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    if (link.pos > link.end) return 0;
    size_t taken =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), link.end - link.pos + 1));
    size_t written = WriteAt(data, taken, link.pos, failed);
    if (written > 0 && hasher) hasher->OnWritten(link.pos, static_cast<int64_t>(written));
    *done = static_cast<int>(downloaded);
    *all = static_cast<int>(total);
    link.pos += static_cast<int64_t>(written);
    uint32_t now = GetTickCount();
    link.windowBytes += static_cast<int64_t>(written);
    // Speed over at least a fifth of a second, since single deliveries come too close
    // together; a first estimate comes at once, so a range that ends quickly still counts.
    if (link.speed == 0 && link.windowBytes > 0) {
        uint32_t elapsed = std::max<uint32_t>(now - link.windowTick, 1);
        link.speed =
            static_cast<uint32_t>(std::min<int64_t>(link.windowBytes * 1000 / elapsed, UINT32_MAX));
    }
    if (now - link.windowTick >= 200) {
        link.speed = static_cast<uint32_t>(
            std::min<int64_t>(link.windowBytes * 1000 / (now - link.windowTick), UINT32_MAX));
        link.windowBytes = 0;
        link.windowTick = now;
    }
    link.lastTick = now;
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
        link.result = result;
        link.finishTick = GetTickCount();
        // A range that took less than a second never completed a speed window: its
        // average is the better measure of its mirror.
        uint32_t lasted = link.finishTick - link.startTick;
        if (lasted < 1000 && link.pos > link.start) {
            link.speed = static_cast<uint32_t>(std::min<int64_t>(
                (link.pos - link.start) * 1000 / std::max<uint32_t>(lasted, 1), UINT32_MAX));
        }
        if (badReply) link.result = CURLE_RANGE_ERROR;
        if (link.result == CURLE_OK && link.pos <= link.end) link.result = CURLE_PARTIAL_FILE;
        if (link.state == kLinkRunning)
            link.state = link.result == CURLE_OK ? kLinkDone : kLinkFailed;
        link.handle = nullptr;
        state = link.state;
        result = link.result;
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
    Notify(7, link.id, state);
    bool ownVerification = false;
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> lock(fileLock);
            if (ownVerification) verifying = false;
            ownVerification = false;
            for (auto& entry : links) {
                if (entry.second.handle != nullptr) {
                    WriteLog("Download_CheckFinish : continue. now wait (%d).\n", entry.first);
                    return;
                }
                // A failed range waits for the dispatcher to move it.
                if (entry.second.state == kLinkFailed && entry.second.pos <= entry.second.end)
                    return;
            }
            if (!running || verifying) return;
            verifying = true;
            ownVerification = true;
        }
        // Verification reads the whole file; no transfer is running, so the lock is free
        // for the progress readers meanwhile.
        bool started = false;
        bool unrepairable = false;
        int result = CheckHash(&started, &unrepairable);
        if (result == 1) {
            WriteLog("Download_CheckFinish : Finish download.\n");
            EndDownload(kDownloadFinished, -1, static_cast<int>(downloaded),
                        static_cast<int>(total));
            return;
        }
        if (result != 0 || !started || unrepairable) {
            WriteLog("Download_CheckFinish : the file does not verify and cannot be repaired.\n");
            EndDownload(kDownloadFailed, repairing ? RepairFailError : CheckHashError,
                        static_cast<int>(downloaded), static_cast<int>(total));
            return;
        }
        // Repairs are under way; if they all ended while the file was read, verify again.
    }
}

// ---- Verification and repair ---------------------------------------------------

int DownloaderCurl::CheckHash(bool* repairsStarted, bool* unrepairable) {
    bool started = false;
    bool missing = false;
    std::string path, wholeHash;
    std::vector<std::string> chunkHashes;
    int64_t size;
    ChunkHasher* prehashed = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        if (outFile != nullptr) fflush(outFile);
        path = item.path;
        wholeHash = item.wholeHash;
        chunkHashes = item.chunkHashes;
        size = item.size;
        prehashed = hasher.get();
    }
    if (!repairing && prehashed != nullptr && prehashed->Results() == chunkHashes &&
        GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Every chunk was digested as it was completed and matches: the file is the one
        // the manifest describes, without reading it again.
        if (repairsStarted) *repairsStarted = false;
        if (unrepairable) *unrepairable = false;
        return 1;
    }
    ChunkVerdict verdict = ChunkVerifier::Verify(path.c_str(), wholeHash, chunkHashes);
    int result = verdict.result < 0 ? E_FAIL : verdict.result;
    for (int64_t chunk : verdict.badChunks) {
        int64_t start = chunk * kChunkSize;
        int64_t end = std::min(start + kChunkSize, size) - 1;
        bool capped;
        {
            std::lock_guard<std::recursive_mutex> lock(fileLock);
            capped = repairCounts[chunk] >= kMaxChunkRepairs;
            if (!capped) ++repairCounts[chunk];
        }
        if (!capped && running && RepairData(start, end) == S_OK) {
            started = true;
            repairing = true;
        } else {
            missing = true;
        }
    }
    if (repairsStarted) *repairsStarted = started;
    if (unrepairable) *unrepairable = missing;
    return result;
}

std::map<std::string, int64_t> DownloaderCurl::BytesWrittenByUrl(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    std::map<std::string, int64_t> written;
    for (auto& entry : links) {
        const LinkItem& link = entry.second;
        // What a link wrote is [start, pos): its planned end says nothing after a move.
        int64_t from = std::max(link.start, start);
        int64_t to = std::min(link.pos - 1, end);
        if (to >= from) written[link.url] += to - from + 1;
    }
    return written;
}

std::string DownloaderCurl::GetRepairURL(int64_t start, int64_t end, std::string* culprit) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    std::map<std::string, int64_t> written = BytesWrittenByUrl(start, end);
    const int64_t length = end - start + 1;
    // A mirror that wrote the whole damaged chunk served the damage: never ask it again. One
    // that wrote part of it comes after every mirror that wrote none.
    auto suspicion = [&](const std::string& url) {
        auto found = written.find(url);
        if (found == written.end()) return 0;
        return found->second >= length ? 2 : 1;
    };
    const LinkItem* best = nullptr;
    for (auto& entry : links) {
        const LinkItem& link = entry.second;
        if (link.state != kLinkRunning && link.state != kLinkRetired && link.state != kLinkDone)
            continue;
        if (link.speed == 0 || suspicion(link.url) == 2) continue;
        if (best == nullptr || suspicion(link.url) < suspicion(best->url) ||
            (suspicion(link.url) == suspicion(best->url) && link.speed > best->speed))
            best = &link;
    }
    culprit->clear();
    for (auto& entry : written) {
        if (culprit->empty() || entry.second > written[*culprit]) *culprit = entry.first;
    }
    if (best == nullptr) return std::string();
    if (IsCdnUrl(best->url)) usingCdn = true;
    return best->url;
}

HRESULT DownloaderCurl::RepairData(int64_t start, int64_t end) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    std::string culprit;
    std::string target = GetRepairURL(start, end, &culprit);
    if (target.empty()) {
        if (!cdnFallback.valid || BytesWrittenByUrl(start, end)[cdnFallback.url] > end - start) {
            WriteLog("Download_RepairData : GetBestURL error, start(%d), end(%d).\n",
                     static_cast<int>(start), static_cast<int>(end));
            repairUrl.clear();
            return E_INVALIDARG;
        }
        target = cdnFallback.url;
        usingCdn = true;
        switchInfo.push_back({culprit.empty() ? std::string() : ExtractHost(culprit), 0});
    }
    repairUrl = target;
    LinkItem& link = NewLink(target, start, end, 0);
    WriteLog("Download_RepairData : GetBestURL Info, start(%d), end(%d), ID(%d).\n",
             static_cast<int>(start), static_cast<int>(end), link.id);
    return BeginDownloadItem(link) == S_OK ? S_OK : E_INVALIDARG;
}

const LinkItem* DownloaderCurl::GetBestLink(const std::string* exclude) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    const LinkItem* best = nullptr;
    for (auto& entry : links) {
        const LinkItem& link = entry.second;
        if (link.state != kLinkRunning && link.state != kLinkRetired && link.state != kLinkDone) {
            continue;
        }
        if (exclude != nullptr && link.url == *exclude) continue;
        if (link.speed == 0) continue;
        if (best == nullptr || link.speed > best->speed) best = &link;
    }
    if (best != nullptr && IsCdnUrl(best->url)) usingCdn = true;
    return best;
}

std::string DownloaderCurl::GetBestURL(const std::string* exclude) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    const LinkItem* best = GetBestLink(exclude);
    return best ? best->url : std::string();
}

bool DownloaderCurl::IsFallbackUrl(const std::string& url) const {
    return cdnFallback.valid && url == cdnFallback.url;
}

// ---- Ending and notifying --------------------------------------------------------

void DownloaderCurl::Notify(int code, int a, int b) {
    DownloadCallback target;
    {
        std::lock_guard<std::mutex> guard(callbackLock);
        target = callback;
    }
    if (target) target(code, a, b);
}

void DownloaderCurl::EndDownload(int newStatus, int newError, int a, int b) {
    {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        running = false;
        CloseFile();
        if (endReported || cancelled) return;
        endReported = true;
        if (newError >= 0) error = newError;
        status = newStatus;
    }
    Notify(newStatus == kDownloadFinished ? 5 : 4, a, b);
}

void DownloaderCurl::CloseFile() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    WriteLog("Download_CloseFile.\n");
    if (outFile != nullptr) {
        int result = fclose(outFile);
        outFile = nullptr;
        WriteLog("CloseFile %d.\n", result);
    }
}

// ---- Getters ---------------------------------------------------------------------

HRESULT DownloaderCurl::SetCallback(DownloadCallback function) {
    if (!function) return E_POINTER;
    std::lock_guard<std::mutex> guard(callbackLock);
    callback = std::move(function);
    return S_OK;
}

HRESULT DownloaderCurl::GetProgress(ProgressSnapshot* snapshot) {
    if (snapshot == nullptr) return E_POINTER;
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    snapshot->linksPlanned = linksPlanned;
    snapshot->total = total;
    snapshot->downloaded = downloaded;
    snapshot->links = links;
    return S_OK;
}

void DownloaderCurl::SetProxy(const DownloadProxy& settings) {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    proxy = settings;
}

std::string DownloaderCurl::GetFailedUrl() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return failedUrl;
}

std::string DownloaderCurl::GetRepairUrl() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return repairUrl;
}

std::vector<UrlCfg> DownloaderCurl::GetAllUrlInfo() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return allUrlInfo;
}

std::vector<UrlCfg> DownloaderCurl::GetUsedUrlInfo() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return m_vecUrlCfg;
}

double DownloaderCurl::GetCdnKilobytes() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    double kilobytes = 0;
    for (auto& entry : links) {
        if (IsCdnUrl(entry.second.url))
            kilobytes += (entry.second.pos - entry.second.start) / 1024.0;
    }
    return kilobytes;
}

std::vector<UrlKilobytes> DownloaderCurl::GetUrlKilobytes() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    std::vector<UrlKilobytes> result;
    for (const UrlCfg& mirror : m_vecUrlCfg) {
        if (mirror.host.empty()) continue;
        UrlKilobytes entry;
        entry.host = mirror.host;
        if (IsCdnUrl(mirror.url)) {
            entry.kilobytes = static_cast<int64_t>(GetCdnKilobytes());
        } else {
            double sum = 0;
            for (auto& link : links) {
                if (link.second.url.find(mirror.host) != std::string::npos) {
                    sum += (link.second.pos - link.second.start) / 1024.0;
                }
            }
            entry.kilobytes = static_cast<int64_t>(sum);
        }
        result.push_back(entry);
    }
    return result;
}

std::vector<SwitchRecord> DownloaderCurl::GetSwitchInfo() {
    std::lock_guard<std::recursive_mutex> lock(fileLock);
    return switchInfo;
}
