#include "download/verify/ResumeScan.h"

#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

#include <algorithm>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

int64_t FileSize(FILE* file) { return _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1; }

}  // namespace

int ExistingFile::KeptCount() const {
    return static_cast<int>(std::count(kept.begin(), kept.end(), true));
}

ExistingFile ResumeScan::Scan(const DownloadItem& item, const std::atomic<bool>* cancel) {
    ExistingFile existing;
    if (!NarrowPathExists(item.path)) return existing;
    existing.present = true;
    std::unique_ptr<FILE, FileCloser> file(OpenNarrowPath(item.path, L"rb"));
    if (!file || FileSize(file.get()) != item.size || _fseeki64(file.get(), 0, SEEK_SET) != 0)
        return existing;
    const size_t chunks = item.chunkHashes.size();
    // With one digest per chunk the chunks decide (the rule by which every chunk matching
    // makes the release) and the whole digest is not needed: one digest per byte read.
    const bool byChunks = static_cast<int64_t>(chunks) == (item.size + kChunkSize - 1) / kChunkSize;
    std::vector<bool> kept(chunks, false);
    std::vector<unsigned char> block(static_cast<size_t>(kChunkSize));
    Md5Stream whole;
    int64_t offset = 0;
    for (size_t chunk = 0; offset < item.size; ++chunk) {
        if (cancel != nullptr && cancel->load()) return existing;
        size_t length = static_cast<size_t>(std::min<int64_t>(kChunkSize, item.size - offset));
        if (fread(block.data(), 1, length, file.get()) != length) return existing;
        if (byChunks) {
            kept[chunk] = Md5TextOfBuffer(block.data(), length) == item.chunkHashes[chunk];
        } else {
            whole.Update(block.data(), length);
        }
        offset += static_cast<int64_t>(length);
    }
    if (!byChunks) {
        unsigned char digest[kMd5Size];
        whole.Final(digest);
        existing.release = Md5UpperText(digest) == item.wholeHash;
        return existing;
    }
    existing.release = std::count(kept.begin(), kept.end(), true) == static_cast<long>(chunks);
    if (!existing.release) existing.kept = std::move(kept);
    return existing;
}
