// The demo-stage command line:
//   demo-stage --work DIR [--scenario demo|dead|slow-tail] [--size N[K|M]] [--seconds S]
//              [--rate BYTES] [--slow-rate BYTES] [--trickle-rate BYTES] [--env-file F]
//              [--no-stdin]
#pragma once

#include <cstdint>
#include <string>

struct StageOptions {
    std::string work;
    // "demo": four healthy rate-limited mirrors, one slow, one dead and a CDN host;
    // "dead": the same mirrors, every one refusing until told otherwise;
    // "slow-tail": four healthy mirrors, one trickling at trickleRate and the CDN host.
    std::string scenario = "demo";
    uint64_t size = 150ull << 20;
    // The download time the healthy mirrors' rate aims at, when --rate is not given.
    double seconds = 20;
    uint64_t rate = 0;       // bytes per second and connection, 0 = unlimited
    bool rateGiven = false;  // else the rate comes from size and seconds
    uint64_t slowRate = 24 << 10;
    uint64_t trickleRate = 3 << 10;
    std::string envFile;  // default: WORK/stage.env
    bool watchStdin = true;

    static bool Parse(int argc, char** argv, StageOptions* out, std::string* error);
    static const char* Usage();
    // The per-connection rate of the healthy mirrors: two connections each.
    uint64_t HealthyRate() const;
};

// "150M", "512K", "1000": bytes; false for anything else.
bool ParseSize(const std::string& text, uint64_t* bytes);
