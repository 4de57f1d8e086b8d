/*
 * Holds the mirrors taken from a selection and decides where a range goes next. Choose follows the
 * link its caller found fastest and turns to the fallback only without one; both paths note CDN
 * use, but only the fallback adds a switch record. The kilobyte reports are computed from the link
 * table on demand.
 */
#include "download/schedule/MirrorPool.h"

#include "download/mirrors/MirrorUrl.h"

void MirrorPool::Take(const MirrorChoice& choice) {
    m_vecUrlCfg = choice.used;
    allUrlInfo = choice.all;
    cdnFallback = choice.fallback;
}

bool MirrorPool::IsFallback(const std::string& url) const {
    return cdnFallback.valid && url == cdnFallback.url;
}

// An empty url in the result means there is nowhere to go, and callers must test for it before
// adding a link.
MirrorTarget MirrorPool::Choose(const LinkItem* best, bool fallbackAllowed,
                                const std::string& switchHost, SwitchKind kind) {
    MirrorTarget target;
    if (best != nullptr) {
        if (IsCdnUrl(best->url)) usingCdn = true;
        target.url = best->url;
        target.speed = best->speed;
        return target;
    }
    if (!fallbackAllowed || !cdnFallback.valid) return target;
    target.url = cdnFallback.url;
    usingCdn = true;
    switchInfo.push_back({switchHost, static_cast<int32_t>(kind)});
    return target;
}

double MirrorPool::CdnKilobytes(const LinkTable& links) const {
    return links.KilobytesWhere([](const std::string& url) { return IsCdnUrl(url); });
}

std::vector<UrlKilobytes> MirrorPool::Kilobytes(const LinkTable& links) const {
    std::vector<UrlKilobytes> result;
    for (const UrlCfg& mirror : m_vecUrlCfg) {
        if (mirror.host.empty()) continue;
        UrlKilobytes entry;
        entry.host = mirror.host;
        if (IsCdnUrl(mirror.url)) {
            // The sum over all CDN links, whatever their host; the fraction is dropped.
            entry.kilobytes = static_cast<int64_t>(CdnKilobytes(links));
        } else {
            const std::string& host = mirror.host;
            // By the host exactly: "10.0.0.1" is a part of "10.0.0.12".
            entry.kilobytes = static_cast<int64_t>(links.KilobytesWhere(
                [&host](const std::string& url) { return ExtractHost(url) == host; }));
        }
        result.push_back(entry);
    }
    return result;
}
