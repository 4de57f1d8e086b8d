// Small HTTP clients for tests: one libcurl transfer with its status and headers, and
// a raw socket for what libcurl hides (a connection that stays open without sending).
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

struct Fetch {
    int curlCode = 0;
    long status = 0;
    std::string body;
    std::string contentRange;
    long long contentLength = -1;
    double seconds = 0;
};

struct FetchOptions {
    std::string range;  // "A-B" for a Range header
    bool head = false;
    bool post = false;  // an empty POST
    std::string caFile;
    long timeoutMs = 20000;
};

Fetch DoFetch(const std::string& url, const FetchOptions& options = {});

// Connects to base URL's host:port (http only), sends a GET with an optional Range, and reads
// until `bodyBytes` body bytes arrived or an error. Returns the socket (caller closes) or -1.
struct RawReply {
    int fd = -1;
    std::string head;
    std::string body;
};
RawReply RawGet(const std::string& baseUrl, const std::string& path, const std::string& range,
                size_t bodyBytes);
// Waits up to `ms` for the socket: "silent" (nothing arrived, still open), "data", "closed"
// or "reset".
std::string WaitSocket(int fd, int ms);

std::string Md5Hex(const std::string& data);

}  // namespace testsupport
