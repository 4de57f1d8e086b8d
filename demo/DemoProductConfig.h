// The product configuration of the demo build: Clipvane as shipped, except that the
// statistics, user-profile and web addresses point at loopback servers over plain HTTP.
// The hosts come from CV_DEMO_STATS_HOST and CV_DEMO_WEB_HOST ("address:port"), which
// tools/demo-stage writes into its environment file; the defaults are fixed loopback ones.
#pragma once

#include "app/ClipvaneProductConfig.h"

#include <string>

class DemoProductConfig : public ClipvaneProductConfig {
public:
    DemoProductConfig();

    std::string GetStatsUrl() const override;
    std::string GetWebHost() const override { return webHost; }
    std::string GetTermsUrl() const override;
    std::string GetPrivacyUrl() const override;
    std::string GetThankYouUrl() const override;
    std::string GetThankYouUrl64() const override;
    std::string GetUpgradeUrl() const override;
    std::string GetUpgradeUrl64() const override;
    std::string GetUserInfoHost() const override { return "http://" + statsHost; }
    std::string GetUserInfoTestHost() const override { return "http://" + statsHost; }

    // `url` with its scheme and host replaced by http:// and `host`; the path and query stay.
    static std::string Rebase(const std::string& url, const std::string& host);

private:
    std::string statsHost;
    std::string webHost;
};
