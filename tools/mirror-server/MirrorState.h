// The live settings and counters of one mirror. Settings change at run time through the control
// endpoint, so sessions take a snapshot per request; counters are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "tools/mirror-server/ServerOptions.h"

namespace mirrorserver {

struct MirrorSettings {
    FaultSpec fault;
    uint64_t rate = 0;
    std::string flag = kHealthyFlag;
    int delayMs = 0;
    int probeDelayMs = 0;
};

class MirrorState {
public:
    explicit MirrorState(const MirrorSpec& desc);
    MirrorState(const MirrorState&) = delete;
    MirrorState& operator=(const MirrorState&) = delete;

    MirrorSettings Settings() const;
    uint64_t Rate() const;
    void SetFault(const FaultSpec& fault);
    void SetRate(uint64_t rate);
    void SetFlag(const std::string& flag);
    void SetDelay(int delayMs);
    void SetProbeDelay(int delayMs);

    std::atomic<uint64_t> requests{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> ranges{0};
    std::atomic<uint64_t> heads{0};
    std::atomic<uint64_t> flags{0};
    // Replies whose sending began (a delayed reply counts when its delay is over).
    std::atomic<uint64_t> answers{0};

    std::string StatsJson() const;

private:
    mutable std::mutex lock;
    MirrorSettings settings;
};

}  // namespace mirrorserver
