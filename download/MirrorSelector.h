// Chooses the mirrors of a download: reachable by ping, serving exactly the manifest's
// size and not full, fastest first, at most five; a CDN mirror stands apart as the
// fallback of last resort.
#pragma once

#include "download/DownloadItem.h"
#include "platform/win32.h"

#include <atomic>
#include <vector>

struct MirrorChoice {
    std::vector<UrlCfg> used;
    std::vector<UrlCfg> all;
    UrlCfg fallback;  // valid when one is available
    int linksPerUrl = 2;
};

class MirrorSelector {
public:
    static constexpr size_t kMaxUsed = 5;
    static constexpr int kFallbackOnlyLinks = 5;

    explicit MirrorSelector(const std::atomic<bool>* cancel) : cancel(cancel) {}
    MirrorSelector(const MirrorSelector&) = delete;
    MirrorSelector& operator=(const MirrorSelector&) = delete;

    // Fills choice; 0 when at least one mirror is in use, else E_FAIL.
    HRESULT Select(const DownloadItem& item, int64_t total, MirrorChoice* choice);

private:
    bool Cancelled() const { return cancel != nullptr && cancel->load(); }
    void ProbeCdn(UrlCfg& record, int64_t total, UrlCfg* fallback);

    const std::atomic<bool>* cancel;
};
