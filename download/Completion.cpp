/*
 * Hands events to the callback; progress (code 3) is held to a count that does not fall, other
 * codes pass straight through.
 */
#include "download/Completion.h"

HRESULT Completion::SetCallback(DownloadCallback function) {
    if (!function) return E_POINTER;
    std::lock_guard<std::mutex> guard(callbackLock);
    callback = std::move(function);
    return S_OK;
}

void Completion::Notify(int code, int a, int b) {
    DownloadCallback target;
    {
        std::lock_guard<std::mutex> guard(callbackLock);
        target = callback;
    }
    if (!target) return;
    if (code != 3) {
        target(code, a, b);
        return;
    }
    std::lock_guard<std::mutex> order(progressLock);
    // Equal counts pass: after 500, a late 400 is dropped and a second 500 is reported.
    if (a < lastProgress) return;
    lastProgress = a;
    target(code, a, b);
}

bool Completion::Claim() {
    if (endReported) return false;
    endReported = true;
    return true;
}
