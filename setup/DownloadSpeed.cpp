/*
 * Computes percentages and speeds from byte counts and millisecond ticks. Both speeds go through
 * BytesPerSecond; SpeedMeter also remembers the tick and byte count of its last computation, so it
 * measures recent speed, not the average.
 */
#include "setup/DownloadSpeed.h"

#include <limits>

double DownloadPercent(uint32_t received, uint32_t total) {
    if (total == 0) return 0.0;
    return static_cast<double>(received) * 100.0 / static_cast<double>(total);
}

int DownloadPercentWhole(uint32_t received, uint32_t total) {
    return static_cast<int>(DownloadPercent(received, total));
}

uint32_t BytesPerSecond(uint64_t bytes, DWORD elapsedMs) {
    uint64_t divisor = elapsedMs == 0 ? 1 : elapsedMs;
    // Multiplying first keeps the fraction: 1500 bytes in 2000 ms give 750, where dividing first
    // would give 0.
    uint64_t speed = bytes * 1000 / divisor;
    return speed > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(speed);
}

uint32_t AverageSpeed(uint32_t received, DWORD startTick, DWORD now) {
    // Unsigned subtraction stays right when the tick count wraps past zero between the two
    // readings.
    return BytesPerSecond(received, now - startTick);
}

uint32_t SpeedMeter::DisplayedSpeed(DWORD now, uint32_t received) {
    DWORD elapsed = now - lastTick;
    if (elapsed > kRefresh || speed == 0) {
        // A new download starts its count again from 0.
        uint32_t since = received >= lastBytes ? received - lastBytes : received;
        speed = BytesPerSecond(since, elapsed);
        lastBytes = received;
        lastTick = now;
    }
    return speed;
}

void SpeedMeter::Reset(DWORD now) {
    lastTick = now;
    lastBytes = 0;
    speed = 0;
}
