// The parsed download manifest and the per-mirror record with its health data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMaxMirrors = 10;
constexpr int kMirrorUrlSize = 1040;
// Counts the terminating zero: UsePartialName takes a partial path of 259 characters and refuses
// one of 260.
constexpr int kOutputPathSize = 260;
constexpr int64_t kChunkSize = 1048576;

struct UrlCfg {
    char url[kMirrorUrlSize] = {};
    bool valid = false;
    int32_t pingMs = 0;
    bool notFull = false;
    std::string host;
    bool pingOk = false;
    int64_t expectedSize = 0;
    int64_t reportedSize = 0;
};

struct DownloadItem {
    char path[kOutputPathSize] = {};
    int32_t size = 0;
    UrlCfg urls[kMaxMirrors];
    std::string wholeHash;
    std::vector<std::string> chunkHashes;
    // InitDownload accepts 1 to 10 and uses 2 otherwise; 3 mirrors with 2 links each plan 6 links.
    int32_t linksPerUrl = 2;
};
