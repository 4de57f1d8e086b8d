// The download interface of the setup: one file from several mirrors, verified.
// Notifications go to one callable (code, a, b): 3 progress (a bytes of b), 4 failed,
// 5 finished and verified (b = 1 when nothing had to be downloaded), 7 a link ended
// (a = link id, b = the link's state). 4 and 5 come exactly once per download. The
// callable runs on the downloader's threads, never under its locks.
#pragma once

#include "download/DownloadError.h"
#include "download/DownloadItem.h"
#include "download/transfer/LinkItem.h"
#include "platform/win32.h"

#include <functional>
#include <string>
#include <vector>

using DownloadCallback = std::function<int(int code, int a, int b)>;

// A proxy for later transfers; without one, libcurl's own proxy environment applies.
struct DownloadProxy {
    std::string url;
    std::string userPassword;
};

enum DownloadStatus {
    kDownloadIdle = 0,
    kDownloadTooNew = 3,
    kDownloadFailed = 4,
    kDownloadFinished = 5,
};

class IDownloader {
public:
    virtual ~IDownloader() = default;
    // The manifest text and the output path (narrow, at most 259 characters).
    virtual HRESULT StartFromText(const char* text, int length, const char* outPath) = 0;
    virtual HRESULT DownloadCfg(const char* url, const char* outPath) = 0;
    virtual HRESULT LoadCfgFile(const wchar_t* path, const char* outPath) = 0;
    virtual HRESULT BeginDownload(const DownloadItem& item) = 0;
    // Cancels without waiting; no 4 or 5 notification follows.
    virtual HRESULT Stop() = 0;
    virtual bool IsRunning() = 0;
    virtual HRESULT SetCallback(DownloadCallback callback) = 0;
    virtual HRESULT GetProgress(ProgressSnapshot* snapshot) = 0;
    virtual int GetStatus() = 0;
    virtual void SetProxy(const DownloadProxy& proxy) = 0;
    virtual bool IsUsingCdn() = 0;
    virtual DownloadError GetError() = 0;
    virtual std::string GetErrorName() = 0;
    virtual std::string GetFailedUrl() = 0;
    virtual std::string GetRepairUrl() = 0;
    virtual int GetCurlError() = 0;
    virtual std::vector<UrlCfg> GetAllUrlInfo() = 0;
    virtual std::vector<UrlCfg> GetUsedUrlInfo() = 0;
    virtual double GetCdnKilobytes() = 0;
    virtual std::vector<UrlKilobytes> GetUrlKilobytes() = 0;
    virtual std::vector<SwitchRecord> GetSwitchInfo() = 0;
};

// A new DownloaderCurl; true when one was created. The caller owns it (delete).
bool CreateDownloader(IDownloader** out);
