/*
 * Decides whether a file matches the expected digests, reading it once for the whole digest and a
 * second time by chunks only if that fails.
 */
#include "download/verify/ChunkVerifier.h"

#include "download/DownloadItem.h"
#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

ChunkVerdict ChunkVerifier::Verify(const char* path, const std::string& wholeHash,
                                   const std::vector<std::string>& chunkHashes) {
    ChunkVerdict verdict;
    // A missing file yields the default verdict: result 0, no digest and no chunks compared.
    if (!NarrowPathExists(path)) return verdict;
    FILE* file = OpenNarrowPath(path, L"rb");
    if (file == nullptr) {
        verdict.result = -1;
        return verdict;
    }
    char whole[kMd5TextSize + 1] = {};
    if (!Md5TextOfOpenFile(file, whole, sizeof(whole))) {
        fclose(file);
        verdict.result = -1;
        return verdict;
    }
    verdict.wholeDigest = whole;
    if (wholeHash == whole) {
        fclose(file);
        verdict.result = 1;
        return verdict;
    }
    std::vector<std::string> chunks;
    bool read = ChunkDigestsOfOpenFile(file, static_cast<size_t>(kChunkSize), &chunks);
    fclose(file);
    if (!read) {
        verdict.result = -1;
        return verdict;
    }
    // With differing counts the chunks cannot be paired, so the result stays 0 and chunksCompared
    // false, which tells this case from a list of bad chunks.
    if (chunks.size() != chunkHashes.size()) return verdict;
    verdict.chunksCompared = true;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i] != chunkHashes[i]) verdict.badChunks.push_back(static_cast<int64_t>(i));
    }
    // Every chunk matching accepts the file even though the whole digest did not.
    verdict.result = verdict.badChunks.empty() ? 1 : 0;
    return verdict;
}
