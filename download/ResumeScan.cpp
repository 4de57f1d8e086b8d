/*
 * Judges the file already at a download's path: whether it is the complete release and, if not,
 * which of its chunks can be kept. Size is checked first, because chunk flags are only produced
 * for a file of the expected size.
 */
#include "download/ResumeScan.h"

#include "download/ChunkVerifier.h"
#include "download/Md5Digest.h"
#include "platform/win32.h"

#include <algorithm>

namespace {

int64_t FileSize(const char* path) {
    FILE* file = OpenNarrowPath(path, L"rb");
    if (file == nullptr) return -1;
    // A failed seek gives -1, the same answer as a file that cannot be opened.
    int64_t size = _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1;
    fclose(file);
    return size;
}

}  // namespace

int ExistingFile::KeptCount() const {
    return static_cast<int>(std::count(kept.begin(), kept.end(), true));
}

ExistingFile ResumeScan::Scan(const DownloadItem& item) {
    ExistingFile existing;
    if (GetFileAttributesA(item.path) == INVALID_FILE_ATTRIBUTES) return existing;
    existing.present = true;
    if (FileSize(item.path) != item.size) {
        // Not the release's size: it can only be the release if its whole digest says so.
        unsigned char digest[kMd5Size];
        existing.release =
            Md5OfNamedFile(item.path, digest) && Md5UpperText(digest) == item.wholeHash;
        return existing;
    }
    ChunkVerdict verdict = ChunkVerifier::Verify(item.path, item.wholeHash, item.chunkHashes);
    existing.release = verdict.result == 1;
    // Flags need a chunk comparison. All start as kept and the bad ones are cleared: four chunks
    // with index 2 bad leave three kept.
    if (verdict.result == 0 && verdict.chunksCompared) {
        existing.kept.assign(item.chunkHashes.size(), true);
        for (int64_t chunk : verdict.badChunks) existing.kept[static_cast<size_t>(chunk)] = false;
    }
    return existing;
}
