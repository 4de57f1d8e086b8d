#include "download/verify/ResumeScan.h"

#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

int64_t FileSize(FILE* file) { return _fseeki64(file, 0, SEEK_END) == 0 ? _ftelli64(file) : -1; }

bool Cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

bool WholeDigestMatches(FILE* file, const DownloadItem& item, const std::atomic<bool>* cancel) {
    std::vector<unsigned char> block(static_cast<size_t>(kChunkSize));
    Md5Stream whole;
    for (int64_t offset = 0; offset < item.size;) {
        if (Cancelled(cancel)) return false;
        size_t length = static_cast<size_t>(std::min<int64_t>(kChunkSize, item.size - offset));
        if (fread(block.data(), 1, length, file) != length) return false;
        whole.Update(block.data(), length);
        offset += static_cast<int64_t>(length);
    }
    unsigned char digest[kMd5Size];
    whole.Final(digest);
    return Md5UpperText(digest) == item.wholeHash;
}

// Compares the chunks first, first + step, first + 2 step ... with their digests, through
// a stream of its own; false when a read fails or the scan is cancelled.
bool DigestEveryNthChunk(const DownloadItem& item, size_t first, size_t step,
                         const std::atomic<bool>* cancel, std::vector<char>* kept) {
    std::unique_ptr<FILE, FileCloser> file(OpenNarrowPath(item.path, L"rb"));
    if (!file) return false;
    std::vector<unsigned char> block(static_cast<size_t>(kChunkSize));
    for (size_t chunk = first; chunk < kept->size(); chunk += step) {
        if (Cancelled(cancel)) return false;
        const int64_t offset = static_cast<int64_t>(chunk) * kChunkSize;
        size_t length = static_cast<size_t>(std::min<int64_t>(kChunkSize, item.size - offset));
        if (_fseeki64(file.get(), offset, SEEK_SET) != 0 ||
            fread(block.data(), 1, length, file.get()) != length)
            return false;
        (*kept)[chunk] = Md5TextOfBuffer(block.data(), length) == item.chunkHashes[chunk];
    }
    return true;
}

// The chunks are digested on as many threads as the machine has cores (up to four): a
// restart spends its first seconds here, before anything is fetched.
bool DigestChunks(const DownloadItem& item, const std::atomic<bool>* cancel,
                  std::vector<char>* kept) {
    const size_t step = std::max<size_t>(1, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    std::atomic<bool> helpersFailed{false};
    for (size_t first = 1; first < step; ++first) {
        try {
            helpers.emplace_back([&, first] {
                if (!DigestEveryNthChunk(item, first, step, cancel, kept)) helpersFailed = true;
            });
        } catch (const std::system_error&) {
            if (!DigestEveryNthChunk(item, first, step, cancel, kept)) helpersFailed = true;
        }
    }
    bool ok = DigestEveryNthChunk(item, 0, step, cancel, kept);
    for (auto& helper : helpers) helper.join();
    return ok && !helpersFailed;
}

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
    if (!byChunks) {
        existing.release = WholeDigestMatches(file.get(), item, cancel);
        return existing;
    }
    file.reset();
    std::vector<char> kept(chunks, 0);
    if (!DigestChunks(item, cancel, &kept)) return existing;
    existing.release = std::count(kept.begin(), kept.end(), 1) == static_cast<long>(chunks);
    if (!existing.release) existing.kept.assign(kept.begin(), kept.end());
    return existing;
}
