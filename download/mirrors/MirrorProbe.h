// The small HTTP requests of mirror selection: the file size by HEAD and the
// "/flag.php" capacity page. Every request is bounded by a few seconds so that a
// mirror that accepts and never answers cannot hold selection up, and ends early
// when the caller's cancel flag is raised.
#pragma once

#include "download/IDownloader.h"
#include "net/TransferPolicy.h"

#include <atomic>
#include <cstdint>
#include <string>

class ProbeLog;

class MirrorProbe {
public:
    static constexpr long kConnectTimeoutSeconds = 3;
    static constexpr long kTotalTimeoutSeconds = 5;
    static constexpr size_t kMaxReply = TransferPolicy::kMaxBodyInMemory;

    // cancel may be null; it must outlive the probe. Log lines go to log when given.
    explicit MirrorProbe(const std::atomic<bool>* cancel, ProbeLog* log = nullptr,
                         const DownloadProxy& proxy = DownloadProxy())
        : cancel(cancel), log(log), proxy(proxy) {}
    MirrorProbe(const MirrorProbe&) = delete;
    MirrorProbe& operator=(const MirrorProbe&) = delete;

    // The content length the mirror reports for the URL, or -1 on failure.
    int64_t GetDownloadFileLenth(const std::string& url);
    // The body of a plain GET, or "error" on any transfer or HTTP error.
    std::string HttpGetText(const std::string& url, size_t maxBytes = kMaxReply);
    // The capacity test: "1" and at least one more character means not full.
    bool GetNetworkNotFull(const std::string& url);

private:
    const std::atomic<bool>* cancel;
    ProbeLog* log;
    DownloadProxy proxy;
};
