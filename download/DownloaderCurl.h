// The segmented downloader: ranges of one file from several mirrors at once, each on
// its own connection and thread, written straight to their offsets in the output file,
// watched by a dispatcher and verified by MD5 before the file is handed over.
#pragma once

#include "download/IDownloader.h"
#include "download/IXMLParse.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class ChunkHasher;
class Dispatcher;
class RangeTransfer;

class DownloaderCurl : public IDownloader {
public:
    static constexpr int kMaxRangeMoves = 5;
    static constexpr int kMaxChunkRepairs = 3;
    static constexpr int64_t kRepairNone = -1;

    DownloaderCurl();
    DownloaderCurl(const DownloaderCurl&) = delete;
    DownloaderCurl& operator=(const DownloaderCurl&) = delete;
    // Stops, then waits until the start worker, the dispatcher and every link have ended.
    ~DownloaderCurl() override;

    HRESULT StartFromText(const char* text, int length, const char* outPath) override;
    HRESULT DownloadCfg(const char* url, const char* outPath) override;
    HRESULT LoadCfgFile(const wchar_t* path, const char* outPath) override;
    HRESULT BeginDownload(const DownloadItem& item) override;
    HRESULT Stop() override;
    bool IsRunning() override { return running; }
    HRESULT SetCallback(DownloadCallback callback) override;
    HRESULT GetProgress(ProgressSnapshot* snapshot) override;
    int GetStatus() override { return status; }
    void SetProxy(const DownloadProxy& proxy) override;
    bool IsUsingCdn() override { return usingCdn; }
    DownloadError GetError() override { return static_cast<DownloadError>(error.load()); }
    std::string GetErrorName() override { return GetDownloadErrorName(error); }
    std::string GetFailedUrl() override;
    std::string GetRepairUrl() override;
    int GetCurlError() override { return curlError; }
    std::vector<UrlCfg> GetAllUrlInfo() override;
    std::vector<UrlCfg> GetUsedUrlInfo() override;
    double GetCdnKilobytes() override;
    std::vector<UrlKilobytes> GetUrlKilobytes() override;
    std::vector<SwitchRecord> GetSwitchInfo() override;

    // The text of a manifest fetched by DownloadCfg, or empty when the fetch failed.
    virtual HRESULT OnCfgDownloaded(const std::string& manifest);
    virtual HRESULT LoadConfigText(const char* text, int length);
    virtual HRESULT ReadManifest(IXMLParse* document, const char* outPath);
    virtual HRESULT CheckDownload(DownloadItem& item);
    virtual HRESULT InitDownload();
    // Starts the transfer of a link stored in links; the file lock must be held.
    virtual HRESULT BeginDownloadItem(LinkItem& link);

    // 1 verified, 0 mismatch, E_FAIL when the file exists but cannot be read.
    // *repairsStarted tells whether repair links were started; *unrepairable whether a
    // damaged chunk could not get one.
    int CheckHash(bool* repairsStarted = nullptr, bool* unrepairable = nullptr);
    HRESULT RepairData(int64_t start, int64_t end);

private:
    friend class Dispatcher;
    friend class RangeTransfer;

    void ResetAttempt();
    void SetOutputPath(const char* path);
    void StartWorker(std::function<void()> body);
    void RunLoader(std::function<HRESULT()> load);
    void Notify(int code, int a, int b);
    // Ends the download with status 4 or 5 (3 stays 3) and its one notification.
    void EndDownload(int newStatus, int newError, int a, int b);
    void CloseFile();
    // With the file lock held; *failed tells a write error apart from a stopped download.
    size_t WriteAt(const char* data, size_t size, int64_t offset, bool* failed);

    // Called by the link transfers.
    size_t WriteLinkData(LinkItem& link, const char* data, size_t size);
    size_t RecordLinkData(LinkItem& link, const char* data, size_t size, bool* failed, int* done,
                          int* all);
    bool ShouldAbortLink(const LinkItem& link);
    void OnLinkEnded(LinkItem& link, int result, bool badReply);
    void CheckFinish(LinkItem& link);

    // With the file lock held.
    LinkItem& NewLink(const std::string& url, int64_t start, int64_t end, int attempts);
    std::string GetBestURL(const std::string* exclude);
    // Bytes of [start, end] that each mirror's links wrote.
    std::map<std::string, int64_t> BytesWrittenByUrl(int64_t start, int64_t end);
    // The mirror to fetch the damaged chunk [start, end] again, or empty when none is left;
    // *culprit is the mirror that wrote most of it.
    std::string GetRepairURL(int64_t start, int64_t end, std::string* culprit);
    // The fastest link in state 0, 1 or 3 on another URL; null when none has a speed.
    const LinkItem* GetBestLink(const std::string* exclude);
    bool IsFallbackUrl(const std::string& url) const;
    void JoinLinkThreads();

    DownloadCallback callback;
    std::mutex callbackLock;
    // Guards the output file, the counters, the links and the mirror records. Recursive:
    // CheckFinish holds it while repairs start links. Owned here, it outlives every thread.
    std::recursive_mutex fileLock;
    std::map<int, LinkItem> links;
    DownloadItem item;
    std::vector<UrlCfg> m_vecUrlCfg;
    std::vector<UrlCfg> allUrlInfo;
    UrlCfg cdnFallback;
    FILE* outFile = nullptr;
    int64_t total = 0;
    int64_t downloaded = 0;
    int32_t linksPlanned = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> cancelled{false};
    std::atomic<int> status{kDownloadIdle};
    std::atomic<int> error{NoError};
    std::atomic<bool> usingCdn{false};
    std::atomic<bool> repairing{false};
    std::atomic<int> curlError{0};
    std::string failedUrl;
    std::string repairUrl;
    std::vector<SwitchRecord> switchInfo;
    char outPath[kOutputPathSize] = {};
    bool outPathTooLong = false;
    DownloadProxy proxy;

    bool endReported = false;
    bool verifying = false;
    std::map<int64_t, int> repairCounts;
    std::string manifestText;
    std::thread worker;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<ChunkHasher> hasher;
    std::vector<std::thread> linkThreads;
};
