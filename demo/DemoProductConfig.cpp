/*
 * Builds the demo's addresses from the product's own. The constructor reads both hosts from the
 * environment once, and the URL getters pass the base class's address through Rebase, so a path
 * changed in the product carries over.
 */
#include "demo/DemoProductConfig.h"

#include <cstdlib>

namespace {

std::string HostSetting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset and gives the fallback.
    return value != nullptr && *value != 0 ? value : fallback;
}

}  // namespace

DemoProductConfig::DemoProductConfig()
    : statsHost(HostSetting("CV_DEMO_STATS_HOST", "127.0.0.9:18080")),
      webHost(HostSetting("CV_DEMO_WEB_HOST", "127.0.0.9:18081")) {}

std::string DemoProductConfig::Rebase(const std::string& url, const std::string& host) {
    // An address the product leaves empty stays empty instead of turning into a bare host.
    if (url.empty()) return url;
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    // Searching from behind "://" keeps its slashes from being taken for the path: with https and
    // a five-letter host, start is 8 and path is 13.
    size_t path = url.find('/', start);
    return "http://" + host + (path == std::string::npos ? std::string() : url.substr(path));
}

std::string DemoProductConfig::GetStatsUrl() const {
    return Rebase(ClipvaneProductConfig::GetStatsUrl(), statsHost);
}

std::string DemoProductConfig::GetTermsUrl() const {
    return Rebase(ClipvaneProductConfig::GetTermsUrl(), webHost);
}

std::string DemoProductConfig::GetPrivacyUrl() const {
    return Rebase(ClipvaneProductConfig::GetPrivacyUrl(), webHost);
}

std::string DemoProductConfig::GetThankYouUrl() const {
    return Rebase(ClipvaneProductConfig::GetThankYouUrl(), webHost);
}

std::string DemoProductConfig::GetThankYouUrl64() const {
    return Rebase(ClipvaneProductConfig::GetThankYouUrl64(), webHost);
}

std::string DemoProductConfig::GetUpgradeUrl() const {
    return Rebase(ClipvaneProductConfig::GetUpgradeUrl(), webHost);
}

std::string DemoProductConfig::GetUpgradeUrl64() const {
    return Rebase(ClipvaneProductConfig::GetUpgradeUrl64(), webHost);
}
