// The ranges a download fetches: the holes of the output file (all of it, or what an
// earlier run left of it), cut into one piece per link where the holes are few, dealt
// to the mirrors in turn. Pieces beyond the links at work wait until a link is free.
// The owner's lock guards every call.
#pragma once

#include "download/schedule/RangePlan.h"

#include <cstdint>
#include <deque>
#include <vector>

class RangePlanner {
public:
    // No piece is cut below this size.
    static constexpr int64_t kMinPiece = 256 * 1024;

    RangePlanner() = default;
    RangePlanner(const RangePlanner&) = delete;
    RangePlanner& operator=(const RangePlanner&) = delete;

    // Plans a file of total bytes whose chunks marked in kept are there already (kept
    // may be empty); returns the pieces to start now, at most mirrors x linksPerMirror.
    std::vector<PlannedRange> Plan(int64_t total, const std::vector<bool>& kept, int mirrors,
                                   int linksPerMirror);
    bool TakeWaiting(PlannedRange* range);
    bool AnyWaiting() const { return !waiting.empty(); }
    int64_t KeptBytes() const { return keptBytes; }

    // The maximal runs of chunks not kept, as inclusive byte ranges.
    static std::vector<PlannedRange> Holes(int64_t total, const std::vector<bool>& kept);

private:
    std::deque<PlannedRange> waiting;
    int64_t keptBytes = 0;
};
