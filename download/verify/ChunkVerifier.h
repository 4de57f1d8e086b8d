// Compares a file with the manifest's digests: the whole file first, and only on a
// mismatch every 1 MiB chunk, to find the chunks to fetch again. This is the one rule by
// which a file is the release, for the download and for the hand-off alike: its whole
// digest matches, or each of its chunks matches its digest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChunkVerdict {
    // 1 verified, 0 mismatch, -1 the file exists but cannot be read.
    int result = 0;
    // Damaged chunks in file order; empty when the chunk count differs.
    std::vector<int64_t> badChunks;
    // The chunks were compared one by one: the file has as many as the manifest.
    bool chunksCompared = false;
    // The file's whole digest, when it could be read.
    std::string wholeDigest;
};

class ChunkVerifier {
public:
    static ChunkVerdict Verify(const char* path, const std::string& wholeHash,
                               const std::vector<std::string>& chunkHashes);
};
