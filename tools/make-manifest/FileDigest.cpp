/*
 * Computes the MD5 of a file and of each of its chunks while reading it once. Compute alternates
 * between two blocks: while two tasks digest the current one, the calling thread fills the other.
 * Both tasks are joined before the blocks swap roles, which keeps the running whole-file digest in
 * file order and the chunk list in chunk order.
 */
#include "tools/make-manifest/FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>

namespace makemanifest {

namespace {

// 8 * 1048576 = 8388608 bytes. It must stay a multiple of kChunkSize, or chunks would straddle two
// blocks and their digests would be wrong.
constexpr size_t kBlockSize = 8 * kChunkSize;

struct MdDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdDeleter>;

MdContext NewMd5() {
    MdContext ctx(EVP_MD_CTX_new());
    EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr);
    return ctx;
}

// Ends the digest, so the context takes no more data afterwards. The high half of each byte comes
// first: 0x3C gives "3C", and the 16 bytes of an MD5 give 32 digits.
std::string FinishHex(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Digests of the chunks in one block; the block starts on a chunk boundary.
std::vector<std::string> ChunkDigests(const unsigned char* data, size_t length) {
    std::vector<std::string> digests;
    for (size_t offset = 0; offset < length; offset += kChunkSize) {
        // Only the last piece can be short: 2621440 bytes split into 1048576, 1048576 and 524288.
        size_t n = std::min<size_t>(kChunkSize, length - offset);
        MdContext ctx = NewMd5();
        EVP_DigestUpdate(ctx.get(), data + offset, n);
        digests.push_back(FinishHex(ctx.get()));
    }
    return digests;
}

// Fills the block completely (so that it ends on a chunk boundary) unless the file ends.
size_t FillBlock(FILE* file, std::vector<unsigned char>* block) {
    size_t filled = 0;
    while (filled < block->size()) {
        size_t n = std::fread(block->data() + filled, 1, block->size() - filled, file);
        // Zero means end of file or a read error. Compute tells them apart with ferror once its
        // loop is over.
        if (n == 0) break;
        filled += n;
    }
    return filled;
}

}  // namespace

bool FileDigest::Compute(const std::string& path, FileDigest* out, std::string* error) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    // The reads are already block-sized, so a stdio buffer would gain nothing.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    FileDigest result;
    MdContext whole = NewMd5();
    // Double buffering: the next block is read while the current one is digested.
    std::vector<unsigned char> blocks[2] = {std::vector<unsigned char>(kBlockSize),
                                            std::vector<unsigned char>(kBlockSize)};
    int current = 0;
    size_t filled = FillBlock(file.get(), &blocks[current]);
    while (filled > 0) {
        const unsigned char* data = blocks[current].data();
        // Both tasks only read the block, and only this one touches the running digest.
        auto wholeTask = std::async(std::launch::async, [&whole, data, filled] {
            EVP_DigestUpdate(whole.get(), data, filled);
        });
        auto chunkTask = std::async(std::launch::async, ChunkDigests, data, filled);
        // A block that is not full means the file has ended or failed, so no further read is
        // tried.
        size_t next = filled < kBlockSize ? 0 : FillBlock(file.get(), &blocks[1 - current]);
        // Both results are awaited before the next pass, which refills the block these tasks are
        // reading.
        wholeTask.get();
        for (auto& digest : chunkTask.get()) result.chunks.push_back(std::move(digest));
        result.size += filled;
        filled = next;
        current = 1 - current;
    }
    if (std::ferror(file.get())) {
        *error = path + ": read error";
        return false;
    }
    result.whole = FinishHex(whole.get());
    *out = std::move(result);
    return true;
}

}  // namespace makemanifest
