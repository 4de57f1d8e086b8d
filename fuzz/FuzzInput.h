// Small helpers shared by the fuzz targets: turning the raw input into the texts the
// code under test reads, and stopping loudly when a property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// The input cut at every line that holds only "--" (a seed stays readable that way).
inline std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t mark = text.find("\n--\n", start);
        if (mark == std::string::npos) break;
        parts.push_back(text.substr(start, mark - start));
        start = mark + 4;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A property that fails is a finding like a crash: libFuzzer keeps the input.
inline void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
