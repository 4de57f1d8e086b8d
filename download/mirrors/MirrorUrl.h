// What the download knows about a mirror from its URL alone: the host part and
// whether it lies on a content delivery network.
#pragma once

#include <string>

// The host of a URL that starts with "https://" or "http://" and whose path starts with
// "/download/": the text between the two; empty otherwise.
std::string ExtractHost(const std::string& url);
// The host without ":port" (and without the brackets of an IPv6 literal).
std::string HostWithoutPort(const std::string& host);
// True when the URL's host is one of the CDN's, by the markers of the deployment.
bool IsCdnUrl(const std::string& url);
// The domain suffix recorded as the host of the CDN fallback.
const char* CdnHostSuffix();
