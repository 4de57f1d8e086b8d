// Token bucket for one connection. The bucket holds at most a few milliseconds of tokens, so a
// slow mirror delivers evenly instead of in bursts, and the long-run rate stays exact because
// refills are computed from the elapsed clock time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace mirrorserver {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter() = default;

    // Bytes that may be sent now, at most `want`. When 0, *wait says how long to sleep before
    // asking again. A rate of 0 means unlimited. The rate may change between calls.
    size_t Take(uint64_t rate, size_t want, Clock::duration* wait);

    static constexpr int kSliceMs = 10;

private:
    void Refill(uint64_t rate, Clock::time_point now);

    double tokens = 0;
    uint64_t lastRate = 0;
    bool started = false;
    Clock::time_point last;
};

}  // namespace mirrorserver
