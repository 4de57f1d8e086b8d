/*
 * Plain text searches that classify a mirror's URL and cut out its host; nothing is resolved or
 * contacted.
 */
#include "download/MirrorUrl.h"

namespace {

// Deployment data: the CDN provider's domain suffix, its host-name fragment, the
// maker's own download host, and any host whose first label is "dl".
const char* const kCdnMarkers[] = {
    ".cvcdn.net",
    "cvcdn-",
    "download.clipvane.com",
    "//dl.",
};

}  // namespace

std::string ExtractHost(const std::string& url) {
    size_t scheme = url.find("https://");
    size_t schemeLength = 8;
    if (scheme == std::string::npos) {
        scheme = url.find("http://");
        schemeLength = 7;
    }
    size_t path = url.find("/download/");
    // The last test keeps the unsigned length below from wrapping when the path marker comes
    // before the host.
    if (scheme == std::string::npos || path == std::string::npos || path < scheme + schemeLength) {
        return std::string();
    }
    return url.substr(scheme + schemeLength, path - scheme - schemeLength);
}

std::string HostWithoutPort(const std::string& host) {
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        // With the closing bracket at index 4, three characters are taken from index 1.
        return close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
    }
    size_t colon = host.find(':');
    // Only a single colon marks a port; two or more mean a bare IPv6 literal, returned whole.
    if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        return host.substr(0, colon);
    }
    return host;
}

bool IsCdnUrl(const std::string& url) {
    for (const char* marker : kCdnMarkers) {
        if (url.find(marker) != std::string::npos) return true;
    }
    return false;
}

const char* CdnHostSuffix() { return kCdnMarkers[0]; }
