/*
 * Decides which bytes of a file a Range header asks for. Parse separates headers to be ignored
 * from ranges that miss the file, and writes the inclusive bounds only when it returns
 * Satisfiable. Numbers go through ParseUnsigned, so signs and overflowing values make the header
 * Absent.
 */
#include "tools/mirror-server/ByteRange.h"

#include "tools/mirror-server/FaultSpec.h"

namespace mirrorserver {

namespace {

std::string Trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

}  // namespace

ByteRange::Result ByteRange::Parse(const std::string& header, uint64_t size, uint64_t* first,
                                   uint64_t* last) {
    std::string text = Trim(header);
    const std::string unit = "bytes=";
    if (text.compare(0, unit.size(), unit) != 0) return Result::Absent;
    std::string desc = Trim(text.substr(unit.size()));
    if (desc.find(',') != std::string::npos) return Result::Absent;
    size_t dash = desc.find('-');
    if (dash == std::string::npos) return Result::Absent;
    std::string from = Trim(desc.substr(0, dash));
    std::string to = Trim(desc.substr(dash + 1));
    uint64_t a = 0;
    uint64_t b = 0;
    if (from.empty()) {
        // Suffix range: the last N bytes.
        if (!ParseUnsigned(to, &b)) return Result::Absent;
        // With 1000 bytes, "-200" gives 800 to 999 and "-5000" is cut to the whole file, 0 to 999.
        if (b == 0 || size == 0) return Result::Unsatisfiable;
        *first = b >= size ? 0 : size - b;
        *last = size - 1;
        return Result::Satisfiable;
    }
    if (!ParseUnsigned(from, &a)) return Result::Absent;
    if (to.empty()) {
        // An open end becomes the largest number and is cut to the last byte below.
        b = UINT64_MAX;
    } else if (!ParseUnsigned(to, &b) || b < a) {
        return Result::Absent;
    }
    // An empty file ends here for every start. With 1000 bytes, "990-2000" gives 990 to 999.
    if (a >= size) return Result::Unsatisfiable;
    *first = a;
    *last = b >= size ? size - 1 : b;
    return Result::Satisfiable;
}

}  // namespace mirrorserver
