// Runs tools/mirror-server as a child process for one test: one or more loopback mirrors of one
// file, each with its own fault, rate limit and health text, changeable while the test runs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/HeaderFields.h"

namespace testsupport {

class TempDir;

class MirrorServer {
public:
    struct Mirror {
        std::string addr = "127.0.0.1";
        std::string fault = "none";
        uint64_t rate = 0;  // bytes per second and connection, 0 = unlimited
        bool tls = false;   // HTTPS with the test certificate (GetTestTls)
        std::string flag;   // body of /flag.php; empty = the healthy answer
        int delayMs = 0;
        int probeDelayMs = 0;  // HEAD and /flag.php only
    };

    // One line of the server's request log: a request whose answer has ended.
    struct Request {
        size_t mirror = 0;
        std::string method, target, path;
        std::string range;      // the Range field, empty when absent
        std::string userAgent;  // the User-Agent field, empty when absent
        HeaderFields headers;
        int status = 0;      // 0: no answer began
        uint64_t bytes = 0;  // body bytes sent
    };

    // Starts the server and waits until every mirror listens; a failure fails the test.
    MirrorServer(const std::string& file, std::vector<Mirror> mirrors,
                 const std::string& urlPath = "");
    MirrorServer(const MirrorServer&) = delete;
    MirrorServer& operator=(const MirrorServer&) = delete;
    ~MirrorServer();  // SIGTERM, waits, SIGKILL after 5 s

    // Full file URLs, e.g. http://127.0.0.2:40123/download/setup.exe, in mirror order.
    const std::vector<std::string>& Urls() const { return urls; }
    std::string BaseUrl(size_t i) const { return baseUrls.at(i); }
    const std::string& UrlPath() const { return urlPath; }
    pid_t Pid() const { return pid; }

    void SetFault(size_t i, const std::string& fault);
    void SetRate(size_t i, uint64_t rate);
    // Any control query, e.g. "fault=none&rate=0&flag=1%0A"; returns the HTTP status.
    long Control(size_t i, const std::string& query);
    // {"requests":n,"bytes":n,"ranges":n,"heads":n,"flags":n,"answers":n}
    std::string Stats(size_t i) const;
    // The request log so far, in the order the answers ended (all mirrors of the server).
    std::vector<Request> Requests() const;
    // The log once it holds at least `count` requests (of any method when `method` is empty),
    // waiting up to 20 s: a line is written just after its answer, which the client may
    // already have read.
    std::vector<Request> WaitForRequests(size_t count, const std::string& method = "") const;
    const std::string& RequestLogPath() const { return requestLog; }

private:
    // A listener that still answers (a refusing mirror closes every connection).
    size_t ControlListener(size_t i) const;

    std::unique_ptr<TempDir> dir;
    std::vector<Mirror> mirrors;
    std::string urlPath;
    std::string requestLog;
    std::vector<std::string> baseUrls;
    std::vector<std::string> urls;
    pid_t pid = -1;
};

// A test CA and a server certificate for 127.0.0.1..127.0.0.20, localhost and dl.localhost,
// generated once per test process with the openssl command into a temporary folder.
struct TestTls {
    std::string caFile, certFile, keyFile;
};
const TestTls& GetTestTls();

}  // namespace testsupport

using testsupport::GetTestTls;
using testsupport::MirrorServer;
using testsupport::TestTls;
