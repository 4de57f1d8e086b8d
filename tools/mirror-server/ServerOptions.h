// The mirror-server command line:
//   mirror-server --file PATH [--path /download/NAME] [--ready-file F] [--threads N]
//                 [--request-log FILE] --mirror SPEC [--mirror SPEC ...]
// --request-log appends a line per request to FILE (RequestLog.h); without it nothing is logged.
// SPEC is comma-separated key=value: addr, port, tls=CERT:KEY, rate, fault, delay, probe-delay,
// and flag,
// which takes the rest of SPEC (so the health text may contain commas).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mirror-server/FaultSpec.h"

namespace mirrorserver {

// What a healthy mirror answers on /flag.php: at least two characters, beginning with "1".
inline constexpr const char* kHealthyFlag = "1\n";
// What a full (overloaded) mirror answers.
inline constexpr const char* kFullFlag = "0\n";

struct MirrorSpec {
    std::string addr = "127.0.0.1";
    uint16_t port = 0;
    std::string certFile;  // empty: plain HTTP
    std::string keyFile;
    uint64_t rate = 0;
    FaultSpec fault;
    std::string flag = kHealthyFlag;
    int delayMs = 0;
    // Added to delayMs for HEAD and /flag.php only: a mirror slow to be probed that still
    // serves ranges at once.
    int probeDelayMs = 0;

    bool Tls() const { return !certFile.empty(); }
    static bool Parse(const std::string& text, MirrorSpec* out, std::string* error);
};

struct ServerOptions {
    std::string file;
    std::string urlPath;  // "/download/<base name>" unless given
    std::string readyFile;
    std::string requestLog;  // empty: no request log
    int threads = 2;
    std::vector<MirrorSpec> mirrors;

    // Returns false with a message in *error for bad or missing options.
    static bool Parse(int argc, char** argv, ServerOptions* out, std::string* error);
    static const char* Usage();
};

}  // namespace mirrorserver
