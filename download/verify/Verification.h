// Whether the written file is the release the manifest describes. Chunk digests are taken
// while the download runs, as each chunk completes, so that a good download is accepted
// without reading it again; otherwise the whole file is read, and on a mismatch every
// chunk, to name the damaged ones.
#pragma once

#include "download/verify/ChunkVerifier.h"
#include "download/DownloadItem.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ChunkHasher;

class Verification {
public:
    Verification();
    Verification(const Verification&) = delete;
    Verification& operator=(const Verification&) = delete;
    // Waits for the digest thread.
    ~Verification();

    // A new download of item starts: digests from now on. The chunks marked in kept are
    // on disk already and match their digests.
    void Begin(const DownloadItem& item, const std::vector<bool>& kept);
    // Bytes [offset, offset + size) are on disk.
    void OnWritten(int64_t offset, int64_t size);
    // Ends the digest thread soon.
    void Stop();
    // Ends the digest thread and waits until it has closed the file; later checks read
    // the file.
    void Release();
    // Reads the file as needed. earlyDigests false when chunks were written again since
    // their digests were taken.
    ChunkVerdict Check(bool earlyDigests);

private:
    std::mutex lock;
    std::string path;
    std::string wholeHash;
    std::vector<std::string> chunkHashes;
    std::shared_ptr<ChunkHasher> hasher;
};
