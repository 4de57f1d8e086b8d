// One byte-range transfer of a download, and the records the statistics read.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct LinkItem {
    int32_t id = 0;
    int64_t start = 0;
    int64_t pos = 0;
    // Inclusive; lowered while the link runs when its range is split or moved.
    int64_t end = 0;
    std::string url;
    // The transfer handle (a CURL easy handle) while the transfer runs.
    void* handle = nullptr;
    int32_t result = 0;
    uint32_t lastTick = 0;
    uint32_t startTick = 0;
    uint32_t finishTick = 0;
    uint32_t speed = 0;
    // 0 running, 1 retired, 2 ended with an error, 3 ended successfully, 4 failed and replaced.
    int32_t state = 0;
    // How many times this range has already been moved to another mirror.
    int32_t attempts = 0;
    // Bytes and tick of the current speed window.
    int64_t windowBytes = 0;
    uint32_t windowTick = 0;
};

enum LinkState {
    kLinkRunning = 0,
    kLinkRetired = 1,
    kLinkFailed = 2,
    kLinkDone = 3,
    kLinkReplaced = 4,
};

struct ProgressSnapshot {
    int32_t linksPlanned = 0;
    int64_t total = 0;
    int64_t downloaded = 0;
    std::map<int, LinkItem> links;
};

struct UrlKilobytes {
    std::string host;
    int64_t kilobytes = 0;
};

// kind: 0 repair, 1 stalled range, 2 failed range, 3 split range, each moved to the CDN fallback.
struct SwitchRecord {
    std::string host;
    int32_t kind = 0;
};
