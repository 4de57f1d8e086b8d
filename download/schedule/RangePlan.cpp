/*
 * Divides a file evenly by integer division and gives the last range the remainder.
 */
#include "download/schedule/RangePlan.h"

std::vector<PlannedRange> PlanRanges(int64_t total, int mirrors, int linksPerMirror) {
    std::vector<PlannedRange> plan;
    if (total <= 0 || mirrors < 1 || linksPerMirror < 1) return plan;
    int links = mirrors * linksPerMirror;
    // 10 bytes on 2 mirrors with 2 links each give segments of 2: [0, 1], [2, 3], [4, 5] and [6,
    // 9], on mirrors 0, 1, 0, 1.
    uint64_t segment = static_cast<uint64_t>(total) / static_cast<uint64_t>(links);
    for (int i = 0; i < links; ++i) {
        PlannedRange range;
        range.mirror = i % mirrors;
        range.start = static_cast<int64_t>(segment * static_cast<uint64_t>(i));
        range.end = i == links - 1 ? total - 1 : range.start + static_cast<int64_t>(segment) - 1;
        // A file smaller than the number of links leaves some ranges empty.
        if (range.end < range.start) continue;
        plan.push_back(range);
    }
    return plan;
}
