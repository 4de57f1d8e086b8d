/*
 * Builds Clipvane's addresses from host macros, each of which a build may define beforehand to
 * replace the default given here. The macros must expand to string literals, because the code
 * joins them with their neighbours by literal concatenation.
 */
#include "app/ClipvaneProductConfig.h"

#ifndef CV_WEB_HOST
#define CV_WEB_HOST "www.clipvane.example"
#endif
#ifndef CV_DOMAIN
#define CV_DOMAIN "clipvane.example"
#endif
#ifndef CV_STATS_HOST
#define CV_STATS_HOST "stats.clipvane.example"
#endif
#ifndef CV_USER_HOST
#define CV_USER_HOST "account.clipvane.example"
#endif
#ifndef CV_USER_TEST_HOST
#define CV_USER_TEST_HOST "account-test.clipvane.example"
#endif
#ifndef CV_SCHEME
#define CV_SCHEME "https://"
#endif

namespace {

// Nothing is put between host and path, so the argument must begin with a slash.
std::string WebPage(const char* pathAndQuery) { return std::string(CV_SCHEME CV_WEB_HOST) + pathAndQuery; }

}  // namespace

std::string ClipvaneProductConfig::GetDomain() const { return CV_DOMAIN; }

std::string ClipvaneProductConfig::GetStatsUrl() const {
    return CV_SCHEME CV_STATS_HOST "/api/common_json_post/";
}

std::string ClipvaneProductConfig::GetWebHost() const { return CV_WEB_HOST; }

// The result ends in "v=", so a value appended to it becomes that parameter; the privacy and
// thank-you pages end the same way.
std::string ClipvaneProductConfig::GetTermsUrl() const { return WebPage("/terms-of-use?s=downloader&v="); }

std::string ClipvaneProductConfig::GetPrivacyUrl() const { return WebPage("/privacy-policy?s=downloader&v="); }

std::string ClipvaneProductConfig::GetThankYouUrl() const {
    return WebPage("/thanks-for-installing-clipvane?s=clipvane_client&ad=clipvane_client_thankyou&downloadmode=1&v=");
}

std::string ClipvaneProductConfig::GetThankYouUrl64() const { return GetThankYouUrl(); }

void ClipvaneProductConfig::GetButtonColors(COLORREF colors[12]) const {
    // The base writes all twelve entries, so it has to run first; called later, it would overwrite
    // the border colour set here.
    ProductConfigBase::GetButtonColors(colors);
    // A soft border on the normal button; the base draws it in the brand colour.
    colors[4] = RGB(255, 237, 199);
}

std::string ClipvaneProductConfig::GetUserInfoHost() const { return CV_SCHEME CV_USER_HOST; }

std::string ClipvaneProductConfig::GetUserInfoTestHost() const { return CV_SCHEME CV_USER_TEST_HOST; }
