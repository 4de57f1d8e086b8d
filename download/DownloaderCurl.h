// The segmented downloader: ranges of one file from several mirrors at once, each on
// its own connection and thread, written straight to their offsets in the output file,
// watched by a dispatcher and verified by MD5 before the file is handed over. This class
// is the download's face: its operations, its log lines and its one lock; the work is
// done by the small classes it owns.
#pragma once

#include "download/Completion.h"
#include "download/start/DownloadStarter.h"
#include "download/schedule/IDispatchHost.h"
#include "download/IDownloader.h"
#include "download/transfer/ILinkOwner.h"
#include "download/verify/IVerifyHost.h"
#include "download/start/IXMLParse.h"
#include "download/schedule/LinkTable.h"
#include "download/transfer/LinkThreads.h"
#include "download/schedule/MirrorPool.h"
#include "download/transfer/OutputFile.h"
#include "download/schedule/RangePlanner.h"
#include "download/verify/ResumeScan.h"
#include "download/verify/VerifyRepairLoop.h"
#include "download/mirrors/MirrorSelector.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class Dispatcher;

class DownloaderCurl : public DownloadStarter,
                       private IStartHooks,
                       private ILinkOwner,
                       private IDispatchHost,
                       private IVerifyHost {
public:
    DownloaderCurl();
    DownloaderCurl(const DownloaderCurl&) = delete;
    DownloaderCurl& operator=(const DownloaderCurl&) = delete;
    // Stops, then waits until the start worker, the dispatcher and every link have ended.
    ~DownloaderCurl() override;

    HRESULT BeginDownload(const DownloadItem& item) override;
    HRESULT Stop() override;
    bool IsRunning() override { return running; }
    HRESULT SetCallback(DownloadCallback callback) override;
    HRESULT GetProgress(ProgressSnapshot* snapshot) override;
    int GetStatus() override { return status; }
    void SetProxy(const DownloadProxy& proxy) override;
    bool IsUsingCdn() override { return mirrors.UsingCdn(); }
    DownloadError GetError() override { return static_cast<DownloadError>(error.load()); }
    std::string GetErrorName() override { return GetDownloadErrorName(error); }
    std::string GetFailedUrl() override {
        return Locked([&] { return failedUrl; });
    }
    std::string GetRepairUrl() override {
        return Locked([&] { return repairUrl; });
    }
    int GetCurlError() override { return curlError; }
    std::vector<UrlCfg> GetAllUrlInfo() override {
        return Locked([&] { return mirrors.All(); });
    }
    std::vector<UrlCfg> GetUsedUrlInfo() override {
        return Locked([&] { return mirrors.Used(); });
    }
    double GetCdnKilobytes() override {
        return Locked([&] { return mirrors.CdnKilobytes(links); });
    }
    std::vector<UrlKilobytes> GetUrlKilobytes() override {
        return Locked([&] { return mirrors.Kilobytes(links); });
    }
    std::vector<SwitchRecord> GetSwitchInfo() override {
        return Locked([&] { return mirrors.Switches(); });
    }

    HRESULT ReadManifest(IXMLParse* document, const char* outPath) override;
    virtual HRESULT CheckDownload(DownloadItem& item);
    virtual HRESULT InitDownload();
    // Starts the transfer of a link stored in the link table; the file lock must be held.
    virtual HRESULT BeginDownloadItem(LinkItem& link);

    // 1 verified, 0 mismatch, E_FAIL when the file exists but cannot be read.
    // *repairsStarted tells whether repair links were started; *unrepairable whether a
    // damaged chunk could not get one.
    int CheckHash(bool* repairsStarted = nullptr, bool* unrepairable = nullptr) {
        return checks.CheckHash(repairsStarted, unrepairable);
    }
    // Fetches [start, end] again, at once or, when every planned link is busy, in turn.
    HRESULT RepairData(int64_t start, int64_t end) { return checks.RepairData(start, end); }

private:
    // IStartHooks
    void ResetAttempt() override;
    void MarkRunning() override;
    void ManifestUnreadable() override;
    void StartFailed(bool noThread) override;
    const std::atomic<bool>* CancelFlag() const override { return &cancelled; }
    DownloadProxy Proxy() override {
        return Locked([&] { return proxy; });
    }

    // Closing may wait for a write in progress: never under the file lock.
    void CloseFile();
    // Reads the file already at item.path while the mirrors are probed on a thread of
    // their own; the probes' outcome waits for the next CheckDownload.
    ExistingFile ScanWhileProbing(const DownloadItem& item);
    // The download is written under the partial name beside the path it was given;
    // false (logged) when that name does not fit.
    bool UsePartialName(DownloadItem* target);
    // With the lock held, after the file was closed: the verified file takes its final
    // name. False when the system refuses.
    bool TakeFinalName();
    // A thread of the download could not be started: the download fails.
    void NoThread(const char* what);
    // The part of a received block that belongs to the link's range: its length, and its
    // offset in *offset. 0 when the download takes nothing more.
    size_t ClaimLinkData(LinkItem& link, size_t size, int64_t* offset);
    // Counts a claimed block once its write has ended; *failed tells a write error apart
    // from a stopped download. *done and *all are the counters for the progress report.
    size_t RecordLinkData(LinkItem& link, int64_t offset, size_t taken, bool wrote, bool* failed,
                          int* done, int* all);
    void CheckFinish(LinkItem& link);
    void JoinLinkThreads();
    // A copy of what read() returns, taken under the file lock.
    template <class Read>
    auto Locked(Read read) -> decltype(read()) {
        std::lock_guard<std::recursive_mutex> lock(fileLock);
        return read();
    }

    // ILinkOwner
    size_t WriteLinkData(LinkItem& link, const char* data, size_t size) override;
    bool ShouldAbortLink(const LinkItem& link) override;
    void OnLinkEnded(LinkItem& link, int result, bool badReply) override;

    // IDispatchHost
    std::recursive_mutex& Lock() override { return fileLock; }
    bool Running() const override { return running; }
    LinkTable& Links() override { return links; }
    MirrorPool& Mirrors() override { return mirrors; }
    int LinksPlanned() const override { return linksPlanned; }
    bool NearlyDone() const override;
    void StartLink(LinkItem& link) override { BeginDownloadItem(link); }
    void JoinEndedLinks() override { linkThreads.JoinEnded(); }
    bool TakeWaitingRange(PlannedRange* range) override { return ranges.TakeWaiting(range); }
    void StartWaitingWork() override;
    void FailForGood(const LinkItem& link) override;
    void VerifyAtEnd() override { checks.VerifyAtEnd(); }

    // IVerifyHost
    bool RangesWaiting() const override { return ranges.AnyWaiting(); }
    void SetRepairUrl(const std::string& url) override { repairUrl = url; }
    HRESULT BeginLink(LinkItem& link) override { return BeginDownloadItem(link); }
    int64_t FileSize() override {
        return Locked([&] { return item.size; });
    }
    bool Concluded() override;
    bool HasError() const override { return error != NoError; }
    // Ends the download with status 4 or 5 (3 stays 3) and its one notification.
    void EndDownload(int newStatus, int newError, int a, int b) override;
    void Counters(int* done, int* all) override;

    Completion completion;
    // Guards the counters, the links and the mirror records; the output file guards its
    // own handle, and no disk work runs under this lock, which progress readers take.
    // Recursive: CheckFinish holds it while repairs start links. Owned here, it outlives
    // every thread.
    std::recursive_mutex fileLock;
    LinkTable links;
    DownloadItem item;
    MirrorPool mirrors;
    OutputFile output;
    int64_t total = 0;
    int64_t downloaded = 0;
    int32_t linksPlanned = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
    // Ends the probes started beside the scan: raised by Stop, or once the scan has found
    // the release and needs no mirror.
    std::atomic<bool> probeStopped{false};
    std::atomic<int> status{kDownloadIdle};
    std::atomic<int> error{NoError};
    std::atomic<int> curlError{0};
    std::string failedUrl;
    std::string repairUrl;
    DownloadProxy proxy;

    RangePlanner ranges;
    // What ReadManifest found at the output path, and the chunks of it this download keeps.
    ExistingFile earlier;
    std::vector<bool> kept;
    // The mirror probes that ran beside the scan of that file.
    struct ProbedMirrors {
        HRESULT result = E_FAIL;
        MirrorChoice choice;
    };
    std::optional<ProbedMirrors> probedAhead;
    // The path the download was given and the one it writes until the file verifies;
    // empty when a verified file was there already.
    std::string finalPath;
    std::string partialPath;
    // Declared before the dispatcher and the links, whose threads call into it.
    VerifyRepairLoop checks{static_cast<IVerifyHost&>(*this)};
    std::unique_ptr<Dispatcher> dispatcher;
    LinkThreads linkThreads;
};
