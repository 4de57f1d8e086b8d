// What the download knows about a mirror from its URL alone: the host part and
// whether it lies on a content delivery network.
#pragma once

#include <string>

// The text between "https://" (or "http://") and "/download/"; empty when either is
// missing or out of order.
std::string ExtractHost(const std::string& url);
// The host without ":port" (and without the brackets of an IPv6 literal).
std::string HostWithoutPort(const std::string& host);
// True when the URL contains one of the CDN markers.
bool IsCdnUrl(const std::string& url);
// The domain suffix recorded as the host of the CDN fallback.
const char* CdnHostSuffix();
