// How a download starts: from the manifest's text, a manifest file or a manifest's URL,
// read on a start worker of its own, so that the call that starts returns at once. The
// downloader derived from it reads the manifest and runs the download; the starter asks
// it, through its hooks, to reset, to count as running and to end a failed start.
#pragma once

#include "download/DownloadItem.h"
#include "download/IDownloader.h"
#include "download/start/IStartHooks.h"
#include "download/start/IXMLParse.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class DownloadStarter : public IDownloader {
public:
    static constexpr size_t kMaxManifest = 16 * 1048576;

    DownloadStarter(const DownloadStarter&) = delete;
    DownloadStarter& operator=(const DownloadStarter&) = delete;

    HRESULT StartFromText(const char* text, int length, const char* outPath) override;
    HRESULT DownloadCfg(const char* url, const char* outPath) override;
    HRESULT LoadCfgFile(const wchar_t* path, const char* outPath) override;

    // The text of a manifest fetched by DownloadCfg, or empty when the fetch failed.
    virtual HRESULT OnCfgDownloaded(const std::string& manifest);
    virtual HRESULT LoadConfigText(const char* text, int length);
    virtual HRESULT ReadManifest(IXMLParse* document, const char* outPath) = 0;

protected:
    // hooks belong to the derived downloader and outlive the start worker.
    explicit DownloadStarter(IStartHooks& hooks) : hooks(hooks) {}
    // The derived downloader joins the worker (JoinWorker) before its own members go.
    ~DownloadStarter() override = default;

    void JoinWorker();
    const char* OutPath() const { return outPath; }
    // The output path was missing or too long to keep without cutting it.
    bool OutPathTooLong() const { return outPathTooLong; }

private:
    void SetOutputPath(const char* path);
    // Runs load on the start worker; a failure ends the download.
    void StartWorker(std::function<HRESULT()> load);

    IStartHooks& hooks;
    char outPath[kOutputPathSize] = {};
    bool outPathTooLong = false;
    std::thread worker;
};
