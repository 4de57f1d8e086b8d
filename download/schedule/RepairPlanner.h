// Where a damaged chunk is fetched again, and how often. A mirror that wrote the whole
// damaged chunk served the damage and is never asked for it again; one that wrote part
// of it comes after every mirror that wrote none. Each chunk is repaired a few times at
// most, so a mirror that keeps serving bad bytes cannot keep the download going for ever.
#pragma once

#include "download/schedule/LinkTable.h"
#include "download/schedule/MirrorPool.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct RepairSource {
    const LinkItem* best = nullptr;  // the link whose mirror should serve; null when none
    std::string culprit;             // the mirror that wrote most of the chunk
    bool fallbackAllowed = true;     // the CDN fallback did not write the whole chunk
};

struct RepairOutcome {
    bool started = false;  // a repair link was started
    bool missing = false;  // a damaged chunk got none
};

class RepairPlanner {
public:
    static constexpr int kMaxChunkRepairs = 3;

    RepairPlanner() = default;
    RepairPlanner(const RepairPlanner&) = delete;
    RepairPlanner& operator=(const RepairPlanner&) = delete;

    void Reset();
    // Asks repair(start, end) to fetch each damaged chunk of a file of size bytes again,
    // unless the chunk has been repaired too often. Holds no lock while repair runs.
    RepairOutcome RepairChunks(const std::vector<int64_t>& chunks, int64_t size,
                               const std::function<bool(int64_t, int64_t)>& repair);
    // A repair that waits for a free link, in the order of the chunks.
    void Wait(int64_t start, int64_t end);
    bool TakeWaiting(int64_t* start, int64_t* end);
    bool AnyWaiting();
    // The mirror to fetch [start, end] again from, else the CDN fallback (recorded as a
    // repair switch), else none. Under the owner's lock.
    static MirrorTarget Target(const LinkTable& links, MirrorPool& mirrors, int64_t start,
                               int64_t end);
    // Under the owner's lock, with the table that wrote [start, end].
    static RepairSource FindSource(const LinkTable& links, int64_t start, int64_t end,
                                   const std::string& fallbackUrl);

private:
    // Counts one more repair of chunk; false when it has been repaired too often.
    bool Allow(int64_t chunk);

    std::mutex lock;
    std::map<int64_t, int> counts;
    std::deque<std::pair<int64_t, int64_t>> waiting;
};
