/*
 * Converts between the text form of a mirror's fault and FaultSpec. Parse tries the fixed words
 * first and then the prefixes that carry an argument, filling a local spec so that the caller's
 * one changes only on success. ToString writes the same spellings back, so a spec that came from
 * Parse survives the round trip; the two must be extended together.
 */
#include "tools/mirror-server/FaultSpec.h"

#include <cerrno>
#include <cstdlib>

namespace mirrorserver {

// The largest 64-bit value, 18446744073709551615, has 20 digits, so longer texts are refused
// before conversion, even when the extra digits are leading zeros.
bool ParseUnsigned(const std::string& text, uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    for (char c : text) {
        // Must come before strtoull, which would accept leading blanks and a sign.
        if (c < '0' || c > '9') return false;
    }
    // strtoull reports overflow only through errno and does not clear it on success.
    // 99999999999999999999 passes the length test and is caught here.
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    *out = value;
    return true;
}

namespace {

// On a match the remainder goes to rest and may be empty; without a match rest is left alone.
bool StartsWith(const std::string& text, const char* prefix, std::string* rest) {
    std::string p(prefix);
    if (text.compare(0, p.size(), p) != 0) return false;
    *rest = text.substr(p.size());
    return true;
}

}  // namespace

bool FaultSpec::Parse(const std::string& text, FaultSpec* out) {
    FaultSpec desc;
    std::string rest;
    // Empty text counts as no fault, and ToString later shows it as "none".
    if (text == "none" || text.empty()) {
        desc.kind = Kind::None;
    } else if (text == "refuse") {
        desc.kind = Kind::Refuse;
    } else if (text == "404") {
        desc.kind = Kind::NotFound;
    } else if (text == "500") {
        desc.kind = Kind::ServerError;
    } else if (text == "full") {
        desc.kind = Kind::Full;
    } else if (text == "head-hang") {
        desc.kind = Kind::HeadHang;
    } else if (text == "ignore-range") {
        desc.kind = Kind::IgnoreRange;
    } else if (text == "lie-range") {
        desc.kind = Kind::LieRange;
    } else if (text == "gzip") {
        desc.kind = Kind::Gzip;
    } else if (text == "range-as-200") {
        desc.kind = Kind::RangeAs200;
    } else if (StartsWith(text, "redirect:", &rest)) {
        desc.kind = Kind::Redirect;
        // A redirect needs somewhere to point, so an empty target is refused.
        if (rest.empty()) return false;
        desc.target = rest;
    } else if (StartsWith(text, "long-body:", &rest)) {
        desc.kind = Kind::LongBody;
        if (!ParseUnsigned(rest, &desc.count)) return false;
    } else if (StartsWith(text, "trickle:", &rest)) {
        desc.kind = Kind::Trickle;
        // Here the count is a rate, so zero is refused. The other counted kinds accept zero, so
        // "stall-after:0" is valid.
        if (!ParseUnsigned(rest, &desc.count) || desc.count == 0) return false;
    } else if (StartsWith(text, "wrong-size:", &rest)) {
        desc.kind = Kind::WrongSize;
        if (!ParseUnsigned(rest, &desc.count)) return false;
    } else if (StartsWith(text, "stall-after:", &rest)) {
        desc.kind = Kind::StallAfter;
        if (!ParseUnsigned(rest, &desc.count)) return false;
    } else if (StartsWith(text, "reset-after:", &rest)) {
        desc.kind = Kind::ResetAfter;
        if (!ParseUnsigned(rest, &desc.count)) return false;
    } else if (StartsWith(text, "corrupt:", &rest)) {
        desc.kind = Kind::Corrupt;
        // "corrupt:100:16" gives offset 100 and length 16. A second colon would end up in the
        // length text and fail its digit check.
        size_t colon = rest.find(':');
        if (colon == std::string::npos) return false;
        if (!ParseUnsigned(rest.substr(0, colon), &desc.offset)) return false;
        if (!ParseUnsigned(rest.substr(colon + 1), &desc.length)) return false;
    } else {
        return false;
    }
    *out = desc;
    return true;
}

// Only the fields that belong to the kind are written; the rest are left out.
std::string FaultSpec::ToString() const {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Refuse:
            return "refuse";
        case Kind::NotFound:
            return "404";
        case Kind::ServerError:
            return "500";
        case Kind::Full:
            return "full";
        case Kind::HeadHang:
            return "head-hang";
        case Kind::IgnoreRange:
            return "ignore-range";
        case Kind::LieRange:
            return "lie-range";
        case Kind::Gzip:
            return "gzip";
        case Kind::RangeAs200:
            return "range-as-200";
        case Kind::Redirect:
            return "redirect:" + target;
        case Kind::LongBody:
            return "long-body:" + std::to_string(count);
        case Kind::Trickle:
            return "trickle:" + std::to_string(count);
        case Kind::WrongSize:
            return "wrong-size:" + std::to_string(count);
        case Kind::StallAfter:
            return "stall-after:" + std::to_string(count);
        case Kind::ResetAfter:
            return "reset-after:" + std::to_string(count);
        case Kind::Corrupt:
            return "corrupt:" + std::to_string(offset) + ":" + std::to_string(length);
    }
    // Reached only if kind holds a value outside the enumerators, since each of them returns
    // above.
    return "none";
}

}  // namespace mirrorserver
