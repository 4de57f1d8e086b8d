// Download figures shown on the download page and reported to the statistics: the
// percentage, the average speed since the start and the displayed speed, refreshed
// about once a second. Every division has a divisor of at least one, so no frame
// divides by zero (two frames within one tick, a total not yet known).
#pragma once

#include "platform/win32.h"

#include <cstdint>

// received x 100 / total in floating point; 0 while the total is 0.
double DownloadPercent(uint32_t received, uint32_t total);
// The same, truncated to a whole percentage.
int DownloadPercentWhole(uint32_t received, uint32_t total);
// Bytes a second over `elapsedMs` milliseconds, truncated.
uint32_t BytesPerSecond(uint64_t bytes, DWORD elapsedMs);
// received bytes over the milliseconds since the download started.
uint32_t AverageSpeed(uint32_t received, DWORD startTick, DWORD now);

class SpeedMeter {
public:
    static constexpr DWORD kRefresh = 1000;

    // The displayed speed at `now` with `received` bytes so far: recomputed when more
    // than a second has passed since its last computation, or on every call while it
    // is 0.
    uint32_t DisplayedSpeed(DWORD now, uint32_t received);
    void Reset(DWORD now);

private:
    DWORD lastTick = 0;
    uint32_t lastBytes = 0;
    uint32_t speed = 0;
};
