#include "download/mirrors/MirrorUrl.h"

#include <cctype>

namespace {

enum class Match { kSuffix, kFragment, kWhole, kFirstLabel };

// Deployment data: the CDN provider's domain suffix, its host-name fragment, the
// maker's own download host, and any host whose first label is "dl".
const struct {
    const char* text;
    Match match;
} kCdnMarkers[] = {
    {".cvcdn.net", Match::kSuffix},
    {"cvcdn-", Match::kFragment},
    {"download.clipvane.com", Match::kWhole},
    {"dl", Match::kFirstLabel},
};

// The host (with its port) of a URL that starts with "https://" or "http://": the text up
// to the path, query or fragment; empty for another scheme or a host with characters no
// host name or address has (user names, spaces...).
std::string HostOf(const std::string& url, size_t* pathAt) {
    size_t schemeLength = url.compare(0, 8, "https://") == 0  ? 8
                          : url.compare(0, 7, "http://") == 0 ? 7
                                                              : 0;
    if (schemeLength == 0) return std::string();
    size_t end = url.find_first_of("/?#", schemeLength);
    if (end == std::string::npos) end = url.size();
    std::string host = url.substr(schemeLength, end - schemeLength);
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' &&
            c != ':' && c != '[' && c != ']')
            return std::string();
    }
    *pathAt = end;
    return host;
}

bool EndsWith(const std::string& text, const char* suffix) {
    std::string tail(suffix);
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ExtractHost(const std::string& url) {
    size_t pathAt = 0;
    std::string host = HostOf(url, &pathAt);
    if (host.empty() || url.compare(pathAt, 10, "/download/") != 0) return std::string();
    return host;
}

std::string HostWithoutPort(const std::string& host) {
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        return close == std::string::npos ? host.substr(1) : host.substr(1, close - 1);
    }
    size_t colon = host.find(':');
    if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
        return host.substr(0, colon);
    }
    return host;
}

bool IsCdnUrl(const std::string& url) {
    size_t pathAt = 0;
    std::string host = HostWithoutPort(HostOf(url, &pathAt));
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.empty()) return false;
    for (const auto& marker : kCdnMarkers) {
        std::string text = marker.text;
        switch (marker.match) {
            case Match::kSuffix:
                if (EndsWith(host, marker.text)) return true;
                break;
            case Match::kFragment:
                if (host.find(text) != std::string::npos) return true;
                break;
            case Match::kWhole:
                if (host == text) return true;
                break;
            case Match::kFirstLabel:
                if (host.compare(0, text.size() + 1, text + ".") == 0) return true;
                break;
        }
    }
    return false;
}

const char* CdnHostSuffix() { return kCdnMarkers[0].text; }
