// The live progress line of the fetch tool: percent, bytes, speed, links and mirrors.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstdint>
#include <string>

class ProgressLine {
public:
    // elapsedMs since the start; the speed is taken over the time since the last call.
    std::string Format(const ProgressSnapshot& snapshot, uint64_t elapsedMs);

private:
    int64_t lastBytes = 0;
    uint64_t lastMs = 0;
    double speed = 0;
};
