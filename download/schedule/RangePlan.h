// How a file is cut into the first byte ranges of a download: equal ranges, the last
// one taking the remainder, dealt to the mirrors in turn.
#pragma once

#include <cstdint>
#include <vector>

struct PlannedRange {
    int mirror;
    int64_t start;
    int64_t end;  // inclusive
};

// links = mirrors x linksPerMirror ranges; empty when there is nothing to plan.
std::vector<PlannedRange> PlanRanges(int64_t total, int mirrors, int linksPerMirror);
