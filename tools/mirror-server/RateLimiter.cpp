#include "tools/mirror-server/RateLimiter.h"

#include <algorithm>

namespace mirrorserver {

namespace {

double Capacity(uint64_t rate) {
    // Two slices' worth, but never below one byte so that very low rates still move.
    return std::max(1.0, static_cast<double>(rate) * 2 * RateLimiter::kSliceMs / 1000.0);
}

}  // namespace

void RateLimiter::Refill(uint64_t rate, Clock::time_point now) {
    if (!started || rate != lastRate) {
        // A fresh start (or a new rate) begins with one slice, not a full second of credit.
        started = true;
        lastRate = rate;
        last = now;
        tokens = Capacity(rate) / 2;
        return;
    }
    double elapsed = std::chrono::duration<double>(now - last).count();
    last = now;
    tokens = std::min(Capacity(rate), tokens + elapsed * static_cast<double>(rate));
}

size_t RateLimiter::Take(uint64_t rate, size_t want, Clock::duration* wait) {
    if (rate == 0) {
        started = false;
        return want;
    }
    Refill(rate, Clock::now());
    double slice = std::max(1.0, static_cast<double>(rate) * kSliceMs / 1000.0);
    double needed = std::min(static_cast<double>(want), slice);
    if (tokens >= needed) {
        size_t granted = static_cast<size_t>(std::min(tokens, static_cast<double>(want)));
        tokens -= static_cast<double>(granted);
        return granted;
    }
    double seconds = (needed - tokens) / static_cast<double>(rate);
    *wait = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (*wait < std::chrono::milliseconds(1)) *wait = std::chrono::milliseconds(1);
    return 0;
}

}  // namespace mirrorserver
