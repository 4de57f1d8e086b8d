/*
 * Turns the chunk marks of an output file into byte ranges to fetch. Plan finds the holes, cuts
 * them until there is one per link or they get too small, and returns the first ones; the rest
 * queue in file order for TakeWaiting.
 */
#include "download/schedule/RangePlanner.h"

#include "download/DownloadItem.h"

#include <algorithm>

std::vector<PlannedRange> RangePlanner::Holes(int64_t total, const std::vector<bool>& kept) {
    std::vector<PlannedRange> holes;
    // Rounded up, so a partial last chunk counts; its end is clipped to total below.
    int64_t chunks = (total + kChunkSize - 1) / kChunkSize;
    for (int64_t chunk = 0; chunk < chunks; ++chunk) {
        bool have = static_cast<size_t>(chunk) < kept.size() && kept[static_cast<size_t>(chunk)];
        if (have) continue;
        int64_t start = chunk * kChunkSize;
        int64_t end = std::min(start + kChunkSize, total) - 1;
        if (!holes.empty() && holes.back().end + 1 == start) {
            holes.back().end = end;
        } else {
            holes.push_back({0, start, end});
        }
    }
    return holes;
}

std::vector<PlannedRange> RangePlanner::Plan(int64_t total, const std::vector<bool>& kept,
                                             int mirrors, int linksPerMirror) {
    waiting.clear();
    keptBytes = 0;
    std::vector<PlannedRange> pieces = Holes(total, kept);
    // Holds the missing bytes for a moment; the next line turns them into the kept ones.
    for (auto& hole : pieces) keptBytes += hole.end - hole.start + 1;
    keptBytes = std::max<int64_t>(total, 0) - keptBytes;
    size_t links = static_cast<size_t>(std::max(mirrors, 0) * std::max(linksPerMirror, 0));
    if (links == 0 || pieces.empty()) return {};
    if (keptBytes == 0) return PlanRanges(total, mirrors, linksPerMirror);
    // Few holes: the largest is halved until every link has one.
    while (pieces.size() < links) {
        auto largest = std::max_element(pieces.begin(), pieces.end(), [](auto& a, auto& b) {
            return a.end - a.start < b.end - b.start;
        });
        int64_t length = largest->end - largest->start + 1;
        // A 1 MiB hole for 3 links becomes two of 512 KiB, then the first of these two of 256 KiB;
        // nothing smaller is cut.
        if (length < 2 * kMinPiece) break;
        PlannedRange upper = *largest;
        upper.start = largest->start + length / 2;
        // Must come before the insert, which invalidates largest.
        largest->end = upper.start - 1;
        pieces.insert(largest + 1, upper);
    }
    for (size_t i = 0; i < pieces.size(); ++i) pieces[i].mirror = static_cast<int>(i % mirrors);
    // The surplus is copied out before resize drops it.
    waiting.assign(pieces.begin() + static_cast<long>(std::min(links, pieces.size())),
                   pieces.end());
    pieces.resize(std::min(links, pieces.size()));
    return pieces;
}

bool RangePlanner::TakeWaiting(PlannedRange* range) {
    if (waiting.empty()) return false;
    *range = waiting.front();
    waiting.pop_front();
    return true;
}
