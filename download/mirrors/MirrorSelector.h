// Chooses the mirrors of a download: reachable by ping, serving exactly the manifest's
// size and not full, fastest first, at most five; a CDN mirror stands apart as the
// fallback of last resort. The mirrors are probed at the same time; the outcome and the
// log lines are those of probing them one after another in manifest order.
#pragma once

#include "download/DownloadItem.h"
#include "download/IDownloader.h"
#include "download/mirrors/ProbeLog.h"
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

    // Every probe goes through proxy when it names one.
    explicit MirrorSelector(const std::atomic<bool>* cancel,
                            const DownloadProxy& proxy = DownloadProxy())
        : cancel(cancel), proxy(proxy) {}
    MirrorSelector(const MirrorSelector&) = delete;
    MirrorSelector& operator=(const MirrorSelector&) = delete;

    // Fills choice; 0 when at least one mirror is in use, else E_FAIL. Returns when every
    // probe has ended; a raised cancel flag ends them early.
    HRESULT Select(const DownloadItem& item, int64_t total, MirrorChoice* choice);

private:
    // What the probes found out about one manifest entry.
    struct Outcome {
        UrlCfg record;
        bool probed = false;
        bool candidate = false;
        bool fallback = false;
        ProbeLog log;
    };

    bool Cancelled() const { return cancel != nullptr && cancel->load(); }
    void ProbeAll(const DownloadItem& item, int64_t total, std::vector<Outcome>& outcomes);
    // Whether an earlier CDN mirror became the fallback decides how a later one is probed,
    // so the CDN mirrors are probed one after another, in manifest order.
    void ProbeCdnMirrors(const std::vector<int>& order, int64_t total,
                         std::vector<Outcome>& outcomes);
    void ProbeCdn(Outcome& outcome, int64_t total);
    void ProbeMirror(int id, Outcome& outcome, int64_t total);
    void Rank(std::vector<UrlCfg>& candidates, MirrorChoice* choice);

    const std::atomic<bool>* cancel;
    DownloadProxy proxy;
};
