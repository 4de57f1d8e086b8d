// The Range request header, as far as a download mirror understands it: one byte range.
#pragma once

#include <cstdint>
#include <string>

namespace mirrorserver {

struct ByteRange {
    enum class Result {
        Absent,         // no header, or one we do not serve partially (several ranges, other units)
        Satisfiable,    // first..last lie inside the file
        Unsatisfiable,  // the range starts beyond the end of the file
    };

    // Parses "bytes=A-B", "bytes=A-" and "bytes=-N" against a file of `size` bytes.
    static Result Parse(const std::string& header, uint64_t size, uint64_t* first, uint64_t* last);
};

}  // namespace mirrorserver
