/*
 * Holds one mirror's settings behind a mutex and its counters as atomics. The constructor copies
 * the start values, the setters replace one field each, and Settings hands out a copy, so a
 * request can be answered from one set of values while later changes go on.
 */
#include "tools/mirror-server/MirrorState.h"

namespace mirrorserver {

MirrorState::MirrorState(const MirrorSpec& desc) {
    settings.fault = desc.fault;
    settings.rate = desc.rate;
    settings.flag = desc.flag;
    settings.delayMs = desc.delayMs;
    settings.probeDelayMs = desc.probeDelayMs;
}

MirrorSettings MirrorState::Settings() const {
    std::lock_guard<std::mutex> guard(lock);
    return settings;
}

// Reads the one number under the lock without copying the strings that Settings copies.
uint64_t MirrorState::Rate() const {
    std::lock_guard<std::mutex> guard(lock);
    return settings.rate;
}

void MirrorState::SetFault(const FaultSpec& fault) {
    std::lock_guard<std::mutex> guard(lock);
    settings.fault = fault;
}

void MirrorState::SetRate(uint64_t rate) {
    std::lock_guard<std::mutex> guard(lock);
    settings.rate = rate;
}

void MirrorState::SetFlag(const std::string& flag) {
    std::lock_guard<std::mutex> guard(lock);
    settings.flag = flag;
}

void MirrorState::SetDelay(int delayMs) {
    std::lock_guard<std::mutex> guard(lock);
    settings.delayMs = delayMs;
}

void MirrorState::SetProbeDelay(int delayMs) {
    std::lock_guard<std::mutex> guard(lock);
    settings.probeDelayMs = delayMs;
}

// Loads each counter separately and without the lock, so under traffic the numbers may stem from
// slightly different moments.
std::string MirrorState::StatsJson() const {
    return "{\"requests\":" + std::to_string(requests.load()) +
           ",\"bytes\":" + std::to_string(bytes.load()) +
           ",\"ranges\":" + std::to_string(ranges.load()) +
           ",\"heads\":" + std::to_string(heads.load()) +
           ",\"flags\":" + std::to_string(flags.load()) +
           ",\"answers\":" + std::to_string(answers.load()) + "}";
}

}  // namespace mirrorserver
