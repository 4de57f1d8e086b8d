// The mirrors of a download: those in use, every manifest mirror with its health data,
// the CDN fallback, and the one choice of where a range goes next (the fastest other
// mirror, else the fallback with a switch record). The owner's lock guards every call
// but UsingCdn.
#pragma once

#include "download/schedule/LinkTable.h"
#include "download/mirrors/MirrorSelector.h"

#include <atomic>
#include <string>
#include <vector>

enum SwitchKind {
    kSwitchRepair = 0,
    kSwitchStalled = 1,
    kSwitchFailed = 2,
    kSwitchSplit = 3,
};

struct MirrorTarget {
    std::string url;     // empty when there is nowhere to go
    uint32_t speed = 0;  // of the link that recommends the mirror; 0 for the fallback
};

class MirrorPool {
public:
    MirrorPool() = default;
    MirrorPool(const MirrorPool&) = delete;
    MirrorPool& operator=(const MirrorPool&) = delete;

    void Take(const MirrorChoice& choice);
    void ForgetSwitches() { switchInfo.clear(); }
    void ForgetCdnUse() { usingCdn = false; }

    const std::vector<UrlCfg>& Used() const { return m_vecUrlCfg; }
    const std::vector<UrlCfg>& All() const { return allUrlInfo; }
    bool HasFallback() const { return cdnFallback.valid; }
    std::string FallbackUrl() const { return cdnFallback.url; }
    bool IsFallback(const std::string& url) const;
    bool UsingCdn() const { return usingCdn; }
    const std::vector<SwitchRecord>& Switches() const { return switchInfo; }

    // The mirror of best when there is one; else, when fallbackAllowed and a fallback
    // exists, the fallback, recorded as a switch of kind away from switchHost.
    MirrorTarget Choose(const LinkItem* best, bool fallbackAllowed, const std::string& switchHost,
                        SwitchKind kind);

    double CdnKilobytes(const LinkTable& links) const;
    // One entry per mirror in use with a host, in the order of use.
    std::vector<UrlKilobytes> Kilobytes(const LinkTable& links) const;

private:
    std::vector<UrlCfg> m_vecUrlCfg;
    std::vector<UrlCfg> allUrlInfo;
    UrlCfg cdnFallback;
    std::atomic<bool> usingCdn{false};
    std::vector<SwitchRecord> switchInfo;
};
