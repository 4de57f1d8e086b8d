/*
 * Turns the command line into a StageOptions and derives the healthy mirrors' rate from it. Parse
 * checks each value as it is read and stops at the first bad one, then fills in what depends on
 * other options once all are known. HealthyRate is computed on request from the final size and
 * duration.
 */
#include "StageOptions.h"

#include <cstdlib>

namespace {

// Measured with the stage's mirrors (150 MiB, 2 s probes and the setup's 2 s pause
// included): the download takes about 1.4 times as long as one healthy mirror's first range
// (a tenth of the file), because the slow mirror's ranges are taken over and split among
// the links that have finished.
constexpr double kRangesPerFile = 10;
constexpr double kTimePerRange = 1.4;

bool ParseNumber(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "20s" fails, and so do zero, negative numbers and NaN.
    return !text.empty() && end != nullptr && *end == 0 && *value > 0;
}

}  // namespace

bool ParseSize(const std::string& text, uint64_t* bytes) {
    // strtoull would also accept leading blanks and a sign, and turn "-1" into a huge value, so
    // the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // Whatever follows the digits is the unit. For "150M" that is "M", and 150 shifted by 20 bits
    // gives 157286400 bytes.
    std::string unit = end;
    if (unit == "K" || unit == "k") {
        value <<= 10;
    } else if (unit == "M" || unit == "m") {
        value <<= 20;
    } else if (!unit.empty()) {
        return false;
    }
    *bytes = value;
    return true;
}

bool StageOptions::Parse(int argc, char** argv, StageOptions* out, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--no-stdin") {
            out->watchStdin = false;
            continue;
        }
        // Every option from here on takes a value. This comes before the name is checked, so an
        // unknown option at the very end is reported as missing its value.
        if (i + 1 >= argc) {
            *error = "missing value of " + arg;
            return false;
        }
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--work") {
            out->work = value;
        } else if (arg == "--scenario") {
            out->scenario = value;
            ok = value == "demo" || value == "dead" || value == "slow-tail";
        } else if (arg == "--size") {
            // The upper limit is 2147483647 bytes: "2047M" passes, "2048M" is one byte too many.
            ok = ParseSize(value, &out->size) && out->size > 0 && out->size <= 0x7fffffffULL;
        } else if (arg == "--seconds") {
            ok = ParseNumber(value, &out->seconds);
        } else if (arg == "--rate") {
            ok = ParseSize(value, &out->rate);
            // A separate flag is needed because a given rate of 0 is valid and means unlimited.
            out->rateGiven = true;
        } else if (arg == "--slow-rate") {
            ok = ParseSize(value, &out->slowRate) && out->slowRate > 0;
        } else if (arg == "--trickle-rate") {
            ok = ParseSize(value, &out->trickleRate) && out->trickleRate > 0;
        } else if (arg == "--env-file") {
            out->envFile = value;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
        if (!ok) {
            *error = "bad value of " + arg + ": " + value;
            return false;
        }
    }
    if (out->work.empty()) {
        *error = "--work is required";
        return false;
    }
    // Done after the loop, since --work may come after other options.
    if (out->envFile.empty()) out->envFile = out->work + "/stage.env";
    return true;
}

const char* StageOptions::Usage() {
    return "usage: demo-stage --work DIR [--scenario demo|dead|slow-tail] [--size N[K|M]]\n"
           "                  [--seconds S] [--rate BYTES] [--slow-rate BYTES]\n"
           "                  [--trickle-rate BYTES] [--env-file F] [--no-stdin]\n"
           "Prepares the padded demo release and its manifests, starts the loopback mirrors\n"
           "and the statistics server, writes their settings to the environment file and\n"
           "stays up until SIGTERM/SIGINT or (without --no-stdin) the end of its input.\n";
}

uint64_t StageOptions::HealthyRate() const {
    if (rateGiven) return rate;
    // With the defaults, a range is 15728640 bytes and has 20 / 1.4, about 14.3 seconds, which
    // gives 1101004 bytes per second. The floor of 1024 keeps a tiny release from rounding down to
    // 0, which would mean unlimited.
    double perConnection = static_cast<double>(size) / kRangesPerFile / (seconds / kTimePerRange);
    return perConnection < 1024 ? 1024 : static_cast<uint64_t>(perConnection);
}
