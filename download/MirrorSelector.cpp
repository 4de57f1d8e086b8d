/*
 * Sorts a download's URLs into the mirrors to use and a record of those examined. Ordinary mirrors
 * must answer a ping, report exactly the expected size and then pass a capacity check; the first
 * CDN mirror of the right size skips the ping and is held back as fallback. The survivors are
 * ordered by ping time, and the fallback joins them only when two or fewer remain.
 */
#include "download/MirrorSelector.h"

#include "app/ILog.h"
#include "download/IcmpPing.h"
#include "download/MirrorProbe.h"
#include "download/MirrorUrl.h"

#include <algorithm>

namespace {

const char* YesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

void MirrorSelector::ProbeCdn(UrlCfg& record, int64_t total, UrlCfg* fallback) {
    MirrorProbe probe(cancel);
    record.reportedSize = probe.GetDownloadFileLenth(record.url);
    record.expectedSize = total;
    record.valid = record.reportedSize == total;
    record.host = CdnHostSuffix();
    if (record.valid) *fallback = record;
}

HRESULT MirrorSelector::Select(const DownloadItem& item, int64_t total, MirrorChoice* choice) {
    *choice = MirrorChoice();
    choice->linksPerUrl = item.linksPerUrl;
    std::vector<UrlCfg> candidates;
    for (int i = 0; i < kMaxMirrors && !Cancelled(); ++i) {
        UrlCfg record = item.urls[i];
        if (!record.valid) {
            choice->all.push_back(record);
            continue;
        }
        // Until a CDN mirror proves valid, each one is tried as the fallback. Later ones take the
        // ping and size checks, but the condition on candidates keeps them out, so they appear
        // only in the full record.
        if (IsCdnUrl(record.url) && !choice->fallback.valid) {
            ProbeCdn(record, total, &choice->fallback);
            choice->all.push_back(record);
            continue;
        }
        int pingMs = 0;
        record.pingOk = IcmpPing::CheckPing(record.url, &pingMs);
        record.pingMs = pingMs;
        WriteLog("Download_CheckPing: ID(%d), Invalid(%s), time(%d).\n", i, YesNo(record.pingOk),
                 record.pingMs);
        record.host = ExtractHost(record.url);
        if (!record.pingOk) {
            record.valid = false;
            choice->all.push_back(record);
            continue;
        }
        MirrorProbe probe(cancel);
        record.reportedSize = probe.GetDownloadFileLenth(record.url);
        record.expectedSize = total;
        record.valid = record.reportedSize == total;
        if (record.valid && !IsCdnUrl(record.url)) {
            record.notFull = probe.GetNetworkNotFull(record.url);
            candidates.push_back(record);
        }
        choice->all.push_back(record);
        WriteLog("Download_CheckDownload: ID(%d), FileSizeConsistent(%s) NetworkNotFull(%s).\n", i,
                 YesNo(record.valid), YesNo(record.notFull));
    }

    // Stable, so equal times keep the item's order: pings of 40, 10 and 10 ms come out as second,
    // third, first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const UrlCfg& a, const UrlCfg& b) { return a.pingMs < b.pingMs; });
    for (const UrlCfg& candidate : candidates) {
        if (candidate.notFull) choice->used.push_back(candidate);
    }
    bool haveFallback = choice->fallback.valid;
    if (choice->used.empty()) {
        WriteLog("Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 0.\n");
        WriteLog("Download_CheckDownload: Using Ama now.\n");
        if (haveFallback) {
            choice->used.push_back(choice->fallback);
            // A lone fallback gets five links in place of the item's own number per URL.
            choice->linksPerUrl = kFallbackOnlyLinks;
        } else {
            WriteLog("Download_CheckDownload: ERROR : con't find Ama now.\n");
        }
    } else if (choice->used.size() <= 2) {
        WriteLog("Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 2.\n");
        if (haveFallback) {
            choice->used.push_back(choice->fallback);
            WriteLog("Download_CheckDownload: Add Ama now.\n");
        } else {
            WriteLog("Download_CheckDownload: Add Ama fail.\n");
        }
    }
    // The list is sorted, so the cut drops the slowest; the fallback is never cut, since it joins
    // at most two others.
    if (choice->used.size() > kMaxUsed) choice->used.resize(kMaxUsed);
    // Cancelling may have cut the probing short, so the result counts as failure even if mirrors
    // were found.
    if (Cancelled()) choice->used.clear();
    return choice->used.empty() ? E_FAIL : S_OK;
}
