/*
 * Limits how often a damaged chunk is fetched again and picks the mirror for it. RepairChunks asks
 * Allow for each chunk and then calls the repair it was given; repairs that must wait are queued.
 * Counts and queue have their own mutex, while Target and FindSource touch neither and rely on the
 * owner's lock for the link table.
 */
#include "download/schedule/RepairPlanner.h"

#include "download/DownloadItem.h"
#include "download/mirrors/MirrorUrl.h"

#include <algorithm>

void RepairPlanner::Reset() {
    std::lock_guard<std::mutex> guard(lock);
    counts.clear();
    waiting.clear();
}

void RepairPlanner::Wait(int64_t start, int64_t end) {
    std::lock_guard<std::mutex> guard(lock);
    waiting.emplace_back(start, end);
}

bool RepairPlanner::TakeWaiting(int64_t* start, int64_t* end) {
    std::lock_guard<std::mutex> guard(lock);
    if (waiting.empty()) return false;
    *start = waiting.front().first;
    *end = waiting.front().second;
    waiting.pop_front();
    return true;
}

bool RepairPlanner::AnyWaiting() {
    std::lock_guard<std::mutex> guard(lock);
    return !waiting.empty();
}

bool RepairPlanner::Allow(int64_t chunk) {
    std::lock_guard<std::mutex> guard(lock);
    int& count = counts[chunk];
    if (count >= kMaxChunkRepairs) return false;
    // Counted before the repair is tried, so one that fails to start uses up a turn too. After
    // three, the chunk is refused until Reset.
    ++count;
    return true;
}

RepairOutcome RepairPlanner::RepairChunks(const std::vector<int64_t>& chunks, int64_t size,
                                          const std::function<bool(int64_t, int64_t)>& repair) {
    RepairOutcome outcome;
    for (int64_t chunk : chunks) {
        int64_t start = chunk * kChunkSize;
        int64_t end = std::min(start + kChunkSize, size) - 1;
        // Allow has released the mutex by now, so repair may call Wait on this planner without
        // deadlock.
        if (Allow(chunk) && repair(start, end)) {
            outcome.started = true;
        } else {
            outcome.missing = true;
        }
    }
    return outcome;
}

MirrorTarget RepairPlanner::Target(const LinkTable& links, MirrorPool& mirrors, int64_t start,
                                   int64_t end) {
    RepairSource source = FindSource(links, start, end, mirrors.FallbackUrl());
    std::string culpritHost = source.culprit.empty() ? std::string() : ExtractHost(source.culprit);
    return mirrors.Choose(source.best, source.fallbackAllowed, culpritHost, kSwitchRepair);
}

RepairSource RepairPlanner::FindSource(const LinkTable& links, int64_t start, int64_t end,
                                       const std::string& fallbackUrl) {
    std::map<std::string, int64_t> written = links.BytesWrittenByUrl(start, end);
    const int64_t length = end - start + 1;
    // Ranks a URL by its part in the damage: 0 wrote nothing of the range, 1 wrote some, 2 wrote
    // all.
    auto suspicion = [&](const std::string& url) {
        auto found = written.find(url);
        if (found == written.end()) return 0;
        return found->second >= length ? 2 : 1;
    };
    RepairSource source;
    for (auto& entry : links.All()) {
        const LinkItem& link = entry.second;
        if (link.state != kLinkRunning && link.state != kLinkRetired && link.state != kLinkDone)
            continue;
        if (link.speed == 0 || suspicion(link.url) == 2) continue;
        const LinkItem* best = source.best;
        // Less suspicion beats more speed. If A wrote 600 of 1000 bytes and B 400, a slow C that
        // wrote none wins; without C, the faster of A and B does.
        if (best == nullptr || suspicion(link.url) < suspicion(best->url) ||
            (suspicion(link.url) == suspicion(best->url) && link.speed > best->speed))
            source.best = &link;
    }
    for (auto& entry : written) {
        // The culprit is already a key here, so the lookup adds no entry while the map is walked.
        if (source.culprit.empty() || entry.second > written[source.culprit])
            source.culprit = entry.first;
    }
    auto fallback = written.find(fallbackUrl);
    source.fallbackAllowed = fallback == written.end() || fallback->second < length;
    return source;
}
