/*
 * Probes the manifest's mirrors in parallel and picks those to download from. Select gives each
 * manifest entry an Outcome slot, ProbeAll fills the slots from threads and joins them, and only
 * then are the slots read, in manifest order, and passed to Rank. Each slot is written by one
 * thread and holds its own log lines, so the probes need no lock. A record's valid flag first says
 * that the manifest entry is usable; a probe then overwrites it with whether the mirror passed.
 */
#include "download/mirrors/MirrorSelector.h"

#include "app/ILog.h"
#include "download/mirrors/IcmpPing.h"
#include "download/mirrors/MirrorProbe.h"
#include "download/mirrors/MirrorUrl.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

const char* YesNo(bool value) { return value ? "true" : "false"; }

// Joins every probe thread on every way out of the scope that started them.
class ProbeThreads {
public:
    ProbeThreads() = default;
    ProbeThreads(const ProbeThreads&) = delete;
    ProbeThreads& operator=(const ProbeThreads&) = delete;
    // The threads use references to the caller's locals, so they must have ended before those
    // locals go away.
    ~ProbeThreads() { JoinAll(); }

    // Without a thread to spare, the probe runs here: slower, never skipped.
    template <class Body>
    void Start(Body body) {
        try {
            // The thread gets a copy of body, so the original is still intact for the direct call
            // when no thread can be started.
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            body();
        }
    }
    void JoinAll() {
        for (auto& thread : threads) {
            if (thread.joinable()) thread.join();
        }
        threads.clear();
    }

private:
    std::vector<std::thread> threads;
};

}  // namespace

// Only the size is checked here, without ping or capacity test. The recorded host is the CDN's
// common suffix, not the host in the URL.
void MirrorSelector::ProbeCdn(Outcome& outcome, int64_t total) {
    UrlCfg& record = outcome.record;
    record.reportedSize = MirrorProbe(cancel, &outcome.log, proxy).GetDownloadFileLenth(record.url);
    record.expectedSize = total;
    record.valid = record.reportedSize == total;
    record.host = CdnHostSuffix();
    outcome.fallback = record.valid;
    outcome.probed = true;
}

void MirrorSelector::ProbeMirror(int id, Outcome& outcome, int64_t total) {
    UrlCfg& record = outcome.record;
    ProbeLog& log = outcome.log;
    // Set before the tests, so a mirror that fails its ping still counts as probed and does not
    // stop the loop in Select.
    outcome.probed = true;
    int pingMs = 0;
    record.pingOk = IcmpPing::CheckPing(record.url, &pingMs, &log, cancel);
    record.pingMs = pingMs;
    log.Write("Download_CheckPing: ID(%d), Invalid(%s), time(%d).\n", id, YesNo(record.pingOk),
              record.pingMs);
    record.host = ExtractHost(record.url);
    if (!record.pingOk) {
        record.valid = false;
        return;
    }
    MirrorProbe probe(cancel, &log, proxy);
    record.reportedSize = probe.GetDownloadFileLenth(record.url);
    record.expectedSize = total;
    record.valid = record.reportedSize == total;
    // A CDN mirror gets here once a fallback is found. It is checked and logged, but never becomes
    // a candidate.
    if (record.valid && !IsCdnUrl(record.url)) {
        record.notFull = probe.GetNetworkNotFull(record.url);
        outcome.candidate = true;
    }
    log.Write("Download_CheckDownload: ID(%d), FileSizeConsistent(%s) NetworkNotFull(%s).\n", id,
              YesNo(record.valid), YesNo(record.notFull));
}

void MirrorSelector::ProbeCdnMirrors(const std::vector<int>& order, int64_t total,
                                     std::vector<Outcome>& outcomes) {
    bool fallbackFound = false;
    for (int i : order) {
        if (Cancelled()) return;
        if (fallbackFound) {
            ProbeMirror(i, outcomes[i], total);
        } else {
            ProbeCdn(outcomes[i], total);
            // A CDN mirror that fails its size check leaves this false, so the next one gets its
            // chance as the fallback.
            fallbackFound = outcomes[i].fallback;
        }
    }
}

void MirrorSelector::ProbeAll(const DownloadItem& item, int64_t total,
                              std::vector<Outcome>& outcomes) {
    // Must be declared before threads: locals are destroyed in reverse order, so the threads are
    // joined while the list they read still exists.
    std::vector<int> cdnOrder;
    ProbeThreads threads;
    for (int i = 0; i < kMaxMirrors; ++i) {
        outcomes[i].record = item.urls[i];
        if (!outcomes[i].record.valid) continue;
        if (IsCdnUrl(outcomes[i].record.url)) {
            cdnOrder.push_back(i);
            continue;
        }
        // i is captured by value because the loop goes on changing it while the thread runs.
        threads.Start([this, i, total, &outcomes] {
            if (!Cancelled()) ProbeMirror(i, outcomes[i], total);
        });
    }
    if (!cdnOrder.empty()) {
        threads.Start(
            [this, total, &cdnOrder, &outcomes] { ProbeCdnMirrors(cdnOrder, total, outcomes); });
    }
    threads.JoinAll();
}

void MirrorSelector::Rank(std::vector<UrlCfg>& candidates, MirrorChoice* choice) {
    // Stable, so equal ping times keep manifest order. That decides the whole order when the pings
    // were skipped and all times are 0.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const UrlCfg& a, const UrlCfg& b) { return a.pingMs < b.pingMs; });
    // Full mirrors are left out here but stay in choice->all.
    for (const UrlCfg& candidate : candidates) {
        if (candidate.notFull) choice->used.push_back(candidate);
    }
    bool haveFallback = choice->fallback.valid;
    if (choice->used.empty()) {
        WriteLog("Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 0.\n");
        WriteLog("Download_CheckDownload: Using Ama now.\n");
        if (haveFallback) {
            choice->used.push_back(choice->fallback);
            // A single URL has to carry the whole download, so it gets more links than the item's
            // own setting.
            choice->linksPerUrl = kFallbackOnlyLinks;
        } else {
            WriteLog("Download_CheckDownload: ERROR : con't find Ama now.\n");
        }
    } else if (choice->used.size() <= 2) {
        WriteLog("Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 2.\n");
        if (haveFallback) {
            // Appended last, behind the faster mirrors: two usable mirrors and a fallback make
            // three. With three or more mirrors the fallback is not added.
            choice->used.push_back(choice->fallback);
            WriteLog("Download_CheckDownload: Add Ama now.\n");
        } else {
            WriteLog("Download_CheckDownload: Add Ama fail.\n");
        }
    }
    // The list is sorted by ping, so the cut drops the slowest: of seven mirrors the first five
    // stay.
    if (choice->used.size() > kMaxUsed) choice->used.resize(kMaxUsed);
}

HRESULT MirrorSelector::Select(const DownloadItem& item, int64_t total, MirrorChoice* choice) {
    *choice = MirrorChoice();
    choice->linksPerUrl = item.linksPerUrl;
    std::vector<Outcome> outcomes(kMaxMirrors);
    ProbeAll(item, total, outcomes);

    // In manifest order, as far as the probes got before a cancel.
    std::vector<UrlCfg> candidates;
    for (Outcome& outcome : outcomes) {
        // A usable entry that was never probed means a cancel came first. It and everything after
        // it are dropped, even slots that other threads had finished. Entries the manifest marks
        // unusable are not probed either, but pass this test and are listed in choice->all.
        if (outcome.record.valid && !outcome.probed) break;
        // Lines written by parallel probes reach the log here, one mirror after another.
        outcome.log.Flush();
        choice->all.push_back(outcome.record);
        if (outcome.candidate) candidates.push_back(outcome.record);
        if (outcome.fallback && !choice->fallback.valid) choice->fallback = outcome.record;
    }
    Rank(candidates, choice);
    // Probes cut short by a cancel look like failed mirrors, so a ranking made from them is not
    // used.
    if (Cancelled()) choice->used.clear();
    return choice->used.empty() ? E_FAIL : S_OK;
}
