// The misbehaviour one mirror shows, parsed from "fault=KIND" on the command line or a control
// request.
#pragma once

#include <cstdint>
#include <string>

namespace mirrorserver {

struct FaultSpec {
    enum class Kind {
        None,
        Refuse,
        NotFound,
        ServerError,
        WrongSize,
        Full,
        StallAfter,
        ResetAfter,
        Corrupt,
        HeadHang,
        IgnoreRange,
        Redirect,    // every file request answered with 302 to target
        LieRange,    // the requested Content-Range, over the bytes one further on
        LongBody,    // the requested range, then count bytes more
        Gzip,        // file replies claim Content-Encoding: gzip
        Trickle,     // count bytes per second and connection, whatever the rate
        RangeAs200,  // a range answered 200 with its length, from one byte further on
    };

    Kind kind = Kind::None;
    uint64_t count = 0;   // claimed total (wrong-size), bytes before stall/reset
    uint64_t offset = 0;  // corrupt: first flipped byte
    uint64_t length = 0;  // corrupt: number of flipped bytes
    std::string target;   // redirect: the Location

    // Parses "none", "refuse", "404", "500", "wrong-size:N", "full", "stall-after:N",
    // "reset-after:N", "corrupt:OFFSET:LEN", "head-hang", "ignore-range", "redirect:URL",
    // "lie-range", "long-body:N", "gzip", "trickle:N", "range-as-200".
    static bool Parse(const std::string& text, FaultSpec* out);
    std::string ToString() const;
};

// Strict decimal parse of an unsigned 64-bit number; no sign, no trailing text.
bool ParseUnsigned(const std::string& text, uint64_t* out);

}  // namespace mirrorserver
