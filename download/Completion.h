// The end of a download as its owner reports it: exactly one end event (4 failed or
// 5 finished) per attempt and none after a cancel. Notifications go to the callback
// outside every lock of the download, so the callback may call back in freely.
#pragma once

#include "download/IDownloader.h"

#include <atomic>
#include <mutex>

class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    HRESULT SetCallback(DownloadCallback function);
    void Notify(int code, int a, int b);

    // Under the owner's lock: a new attempt may end again, and its progress starts anew.
    void Reset() {
        endReported = false;
        lastProgress = 0;
    }
    // Under the owner's lock: true for the first end of an attempt, which the caller then
    // reports; false when the end was reported already.
    bool Claim();
    bool Reported() const { return endReported; }

private:
    std::mutex callbackLock;
    DownloadCallback callback;
    // Link threads report progress in any order; the reports go out one at a time and
    // never step back.
    std::mutex progressLock;
    std::atomic<int> lastProgress{0};
    bool endReported = false;
};
