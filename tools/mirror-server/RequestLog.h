// The request log (--request-log FILE): one JSON object per line for every request a mirror
// received, written and flushed when its answer has ended (sent whole, cut off, or the
// connection closed), so a test can read it while the server runs:
//   {"mirror":0, "method":"GET", "target":"/download/a?x", "path":"/download/a",
//    "range":"bytes=0-99", "user_agent":"...",
//    "headers":[{"name":"Host","value":"..."}, ...],   every field as sent, in the order
//                                                       received (fields of one name together)
//    "status":206, "bytes":100}
// "range" and "user_agent" are empty when the request had none; "status" is 0 when no answer
// was sent (a refusing or hanging mirror); "bytes" counts the body bytes that were sent.
// Lines come in the order the answers ended, which may be just after the client read them.
// A request that could not be parsed has an empty method and target and status 400.
// Control and statistics requests of the server itself are not logged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mirrorserver {

struct LoggedRequest {
    size_t mirror = 0;
    std::string method;
    std::string target;
    std::string range;
    std::string userAgent;
    std::vector<std::pair<std::string, std::string>> headers;
    int status = 0;
    uint64_t bytes = 0;
};

class RequestLog {
public:
    RequestLog() = default;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    // Opens (appends to) the file; false with a message when it cannot.
    bool Open(const std::string& path, std::string* error);
    bool Enabled() const { return file != nullptr; }
    void Write(const LoggedRequest& request);

    static std::string LineOf(const LoggedRequest& request);

private:
    std::mutex lock;
    std::FILE* file = nullptr;
};

}  // namespace mirrorserver
