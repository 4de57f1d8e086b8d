/*
 * Digests chunks on a worker thread while the download is still writing. OnWritten counts the
 * bytes of each chunk and queues it once full; Run takes chunks off the queue, reads them back
 * through its own file handle and stores their digests. Results waits for that work and returns a
 * copy. One lock guards the counters, queue, digests and flags, but is released during the disk
 * read.
 */
#include "download/verify/ChunkHasher.h"

#include "app/ILog.h"
#include "download/DownloadItem.h"
#include "download/verify/Md5Digest.h"
#include "platform/win32.h"

#include <algorithm>
#include <system_error>

ChunkHasher::ChunkHasher(const std::string& path, int64_t total) : path(path), total(total) {
    // Rounds up, so a last partial chunk counts: with 1 MiB chunks, 1048577 bytes make two.
    size_t chunks = total > 0 ? static_cast<size_t>((total + kChunkSize - 1) / kChunkSize) : 0;
    written.assign(chunks, 0);
    queued.assign(chunks, false);
    digests.assign(chunks, std::string());
    try {
        // The tables are sized before this, as the thread uses them at once.
        thread = std::thread(&ChunkHasher::Run, this);
    } catch (const std::system_error&) {
        // Without its thread nothing is digested early: verification reads the file.
        WriteLog("Download_ChunkHasher : the system could not start its thread.\n");
        // Keeps Results from waiting for a thread that does not exist.
        stopping = true;
    }
}

ChunkHasher::~ChunkHasher() { Finish(); }

void ChunkHasher::Finish() {
    Stop();
    // The ending thread needs the main lock, so joining under that one would deadlock. This
    // separate lock makes a second caller wait instead of joining twice.
    std::lock_guard<std::mutex> guard(joinLock);
    if (thread.joinable()) thread.join();
}

int64_t ChunkHasher::ChunkLength(size_t chunk) const {
    int64_t start = static_cast<int64_t>(chunk) * kChunkSize;
    return std::min(kChunkSize, total - start);
}

void ChunkHasher::Keep(size_t chunk, const std::string& digest) {
    std::lock_guard<std::mutex> guard(lock);
    if (chunk >= digests.size()) return;
    // Marked as queued, the chunk is not read and digested again by the thread.
    queued[chunk] = true;
    digests[chunk] = digest;
}

void ChunkHasher::OnWritten(int64_t offset, int64_t size) {
    std::lock_guard<std::mutex> guard(lock);
    int64_t end = std::min(offset + size, total);
    while (offset < end) {
        size_t chunk = static_cast<size_t>(offset / kChunkSize);
        int64_t chunkEnd = static_cast<int64_t>(chunk + 1) * kChunkSize;
        // A block may span chunks: bytes 1048000 to 1049000 add 576 to chunk 0 and 424 to chunk 1.
        // Blocks may come in any order, but each byte should be reported once, as only the count
        // is kept.
        int64_t part = std::min(end, chunkEnd) - offset;
        written[chunk] += part;
        if (!queued[chunk] && written[chunk] >= ChunkLength(chunk)) {
            queued[chunk] = true;
            queue.push_back(chunk);
            wake.notify_one();
        }
        offset += part;
    }
}

std::vector<std::string> ChunkHasher::Results() {
    std::unique_lock<std::mutex> guard(lock);
    // A stop ends the wait even with chunks still queued, but a digest in progress is still waited
    // for below.
    idle.wait(guard, [this] { return stopping || (queue.empty() && !busy); });
    while (busy) idle.wait(guard);
    return digests;
}

void ChunkHasher::Stop() {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    wake.notify_all();
    idle.notify_all();
}

std::string ChunkHasher::Digest(FILE*& file, size_t chunk, std::vector<unsigned char>& buffer) {
    // Opened at the first chunk and kept for later ones; a failed open is tried again with the
    // next chunk.
    if (file == nullptr) file = OpenNarrowPath(path.c_str(), L"rb");
    if (file == nullptr) return std::string();
    int64_t length = ChunkLength(chunk);
    if (_fseeki64(file, static_cast<long long>(chunk) * kChunkSize, SEEK_SET) != 0)
        return std::string();
    if (fread(buffer.data(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        clearerr(file);
        return std::string();
    }
    return Md5TextOfBuffer(buffer.data(), static_cast<size_t>(length));
}

void ChunkHasher::Run() {
    std::vector<unsigned char> buffer(static_cast<size_t>(kChunkSize));
    FILE* file = nullptr;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping) break;
        size_t chunk = queue.front();
        queue.pop_front();
        busy = true;
        // The busy flag, still set here, tells Results that a digest is pending although the queue
        // may be empty.
        guard.unlock();
        std::string digest = Digest(file, chunk, buffer);
        guard.lock();
        digests[chunk] = digest;
        busy = false;
        idle.notify_all();
    }
    busy = false;
    idle.notify_all();
    guard.unlock();
    if (file != nullptr) fclose(file);
}
