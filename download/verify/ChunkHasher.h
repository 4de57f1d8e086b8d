// Digests each 1 MiB chunk of the output file on its own thread as soon as every byte of
// it has been written, so that verification at the end of a download has (almost)
// nothing left to read. Only chunk digests are computed; the caller compares them with
// the manifest's and falls back to reading the whole file on any doubt.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ChunkHasher {
public:
    ChunkHasher(const std::string& path, int64_t total);
    ChunkHasher(const ChunkHasher&) = delete;
    ChunkHasher& operator=(const ChunkHasher&) = delete;
    // Stops and waits for the thread.
    ~ChunkHasher();

    // Chunk is on disk already with this (verified) digest and is not written again.
    void Keep(size_t chunk, const std::string& digest);
    // Bytes [offset, offset + size) are on disk.
    void OnWritten(int64_t offset, int64_t size);
    // Waits until every complete chunk is digested; an empty text marks a chunk that is
    // not complete or could not be read.
    std::vector<std::string> Results();
    // Makes the thread end soon; Results then returns what is done.
    void Stop();
    // Stops the thread and waits until it has ended and closed the file, whoever else
    // still holds this object.
    void Finish();

private:
    void Run();
    int64_t ChunkLength(size_t chunk) const;
    std::string Digest(FILE*& file, size_t chunk, std::vector<unsigned char>& buffer);

    std::string path;
    int64_t total;
    std::vector<int64_t> written;
    std::vector<bool> queued;
    std::vector<std::string> digests;
    std::deque<size_t> queue;
    bool busy = false;
    bool stopping = false;
    std::mutex lock;
    std::mutex joinLock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::thread thread;
};
