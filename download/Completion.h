// The end of a download as its owner reports it: exactly one end event (4 failed or
// 5 finished) per attempt and none after a cancel. Notifications go to the callback
// outside every lock of the download, so the callback may call back in freely.
#pragma once

#include "download/IDownloader.h"

#include <mutex>

class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    HRESULT SetCallback(DownloadCallback function);
    void Notify(int code, int a, int b);

    // Under the owner's lock: a new attempt may end again.
    void Reset() { endReported = false; }
    // Under the owner's lock: true for the first end of an attempt, which the caller then
    // reports; false when the end was reported already.
    bool Claim();
    bool Reported() const { return endReported; }

private:
    std::mutex callbackLock;
    DownloadCallback callback;
    bool endReported = false;
};
