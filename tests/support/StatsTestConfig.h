// A product configuration whose statistics and user-profile addresses point at a
// loopback stats-server, installed for the life of the object.
#pragma once

#include <memory>
#include <string>

#include "app/ClipvaneProductConfig.h"
#include "app/ProductConfig.h"

namespace testsupport {

// Overrides just the statistics address and the two user-profile hosts, and leaves the rest to the
// product's own configuration. Both hosts give the same value, so a test reaches its loopback
// server whichever one the code asks for.
class LoopbackStatsConfig : public ClipvaneProductConfig {
public:
    LoopbackStatsConfig(std::string statsUrl, std::string userHost)
        : statsUrl(std::move(statsUrl)), userHost(std::move(userHost)) {}
    std::string GetStatsUrl() const override { return statsUrl; }
    std::string GetUserInfoHost() const override { return userHost; }
    std::string GetUserInfoTestHost() const override { return userHost; }

private:
    std::string statsUrl;
    std::string userHost;
};

class ScopedStatsConfig {
public:
    // Takes hold of the current configuration before replacing it; the shared pointer keeps it
    // alive until the destructor puts it back. Nested objects therefore have to end in reverse
    // order.
    ScopedStatsConfig(const std::string& statsUrl, const std::string& userHost)
        : previous(GetProductConfig()) {
        SetProductConfigForTesting(std::make_shared<LoopbackStatsConfig>(statsUrl, userHost));
    }
    ScopedStatsConfig(const ScopedStatsConfig&) = delete;
    ScopedStatsConfig& operator=(const ScopedStatsConfig&) = delete;
    ~ScopedStatsConfig() { SetProductConfigForTesting(previous); }

private:
    std::shared_ptr<IProductConfig> previous;
};

}  // namespace testsupport
