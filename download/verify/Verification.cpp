#include "download/verify/Verification.h"

#include "download/verify/ChunkHasher.h"
#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

Verification::Verification() = default;

Verification::~Verification() = default;

void Verification::Begin(const DownloadItem& item, const std::vector<bool>& kept) {
    auto fresh = std::make_shared<ChunkHasher>(item.path, static_cast<int64_t>(item.size));
    for (size_t chunk = 0; chunk < kept.size() && chunk < item.chunkHashes.size(); ++chunk) {
        if (kept[chunk]) fresh->Keep(chunk, item.chunkHashes[chunk]);
    }
    std::lock_guard<std::mutex> guard(lock);
    path = item.path;
    wholeHash = item.wholeHash;
    chunkHashes = item.chunkHashes;
    hasher = fresh;
}

void Verification::OnWritten(int64_t offset, int64_t size) {
    std::shared_ptr<ChunkHasher> current;
    {
        std::lock_guard<std::mutex> guard(lock);
        current = hasher;
    }
    if (current) current->OnWritten(offset, size);
}

void Verification::Stop() {
    std::lock_guard<std::mutex> guard(lock);
    if (hasher) hasher->Stop();
}

void Verification::Release() {
    std::shared_ptr<ChunkHasher> released;
    {
        std::lock_guard<std::mutex> guard(lock);
        released.swap(hasher);
    }
    // Joined outside the lock that Check takes; a Check still holding the digests does
    // not keep the file open.
    if (released) released->Finish();
}

ChunkVerdict Verification::Check(bool earlyDigests) {
    std::string file, whole;
    std::vector<std::string> chunks;
    std::shared_ptr<ChunkHasher> current;
    {
        std::lock_guard<std::mutex> guard(lock);
        file = path;
        whole = wholeHash;
        chunks = chunkHashes;
        current = hasher;
    }
    if (earlyDigests && current && current->Results() == chunks && NarrowPathExists(file.c_str())) {
        // Every chunk was digested as it was completed and matches: the file is the one
        // the manifest describes, without reading it again.
        ChunkVerdict verdict;
        verdict.result = 1;
        return verdict;
    }
    return ChunkVerifier::Verify(file.c_str(), whole, chunks);
}
