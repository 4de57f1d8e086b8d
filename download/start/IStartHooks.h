// What the start of a download (DownloadStarter) asks of the downloader that runs it.
#pragma once

#include "download/IDownloader.h"

#include <atomic>

class IStartHooks {
public:
    // Clears what one attempt leaves, before the next starts.
    virtual void ResetAttempt() = 0;
    // The download counts as running from now on.
    virtual void MarkRunning() = 0;
    // The text is no manifest (error ConfigLoadError).
    virtual void ManifestUnreadable() = 0;
    // The start failed, or could not get a thread (noThread): the download ends.
    virtual void StartFailed(bool noThread) = 0;
    // Raised by Stop; ends a manifest's fetch.
    virtual const std::atomic<bool>* CancelFlag() const = 0;
    // The proxy set for the download's requests (empty: none).
    virtual DownloadProxy Proxy() = 0;

protected:
    ~IStartHooks() = default;
};
