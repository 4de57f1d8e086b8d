// MD5 of a whole file and of each 1 MiB chunk, in one pass over the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace makemanifest {

constexpr uint64_t kChunkSize = 1048576;

struct FileDigest {
    uint64_t size = 0;
    std::string whole;                // 32 upper-case hex digits
    std::vector<std::string> chunks;  // chunk 0 first; the last may be short

    // Reads the file in large blocks; the whole-file and chunk digests run on two threads.
    static bool Compute(const std::string& path, FileDigest* out, std::string* error);
};

}  // namespace makemanifest
