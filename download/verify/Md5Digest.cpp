/*
 * Computes MD5 digests of buffers, streams and files through OpenSSL and writes them as
 * hexadecimal text. The file routines read block by block into an Md5Stream or digest each block
 * by itself. Those that take an open file rewind it first and put its position back afterwards,
 * while named files are opened through wide paths.
 */
#include "download/verify/Md5Digest.h"

#include "app/AnsiText.h"

#include "platform/win32.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr size_t kReadBlock = 4 * 1048576;

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

std::string Hex(const unsigned char digest[kMd5Size], const char* format) {
    char text[kMd5TextSize + 1];
    // Each call writes two digits and a terminator, which the next call overwrites: byte 1 goes to
    // text[2] and text[3]. The last terminator lands in the extra byte at the end.
    for (size_t i = 0; i < kMd5Size; ++i) snprintf(text + 2 * i, 3, format, digest[i]);
    return std::string(text, kMd5TextSize);
}

// Restores the stream position on every way out of a routine.
class PositionKeeper {
public:
    explicit PositionKeeper(FILE* file) : file(file), position(_ftelli64(file)) {}
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    ~PositionKeeper() {
        // A negative position means that it could not be read, so there is nothing to restore.
        if (position >= 0) _fseeki64(file, position, SEEK_SET);
    }

private:
    FILE* file;
    long long position;
};

// Reads from the current position, so the caller must have the stream at offset 0 to digest the
// whole file.
bool DigestStream(FILE* file, unsigned char digest[kMd5Size]) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
    Md5Stream md5;
    for (;;) {
        size_t n = fread(buffer.get(), 1, kReadBlock, file);
        if (n > 0) md5.Update(buffer.get(), n);
        // A short read means either the end of the file or an error; ferror below tells them
        // apart.
        if (n < kReadBlock) break;
    }
    bool ok = ferror(file) == 0;
    md5.Final(digest);
    return ok;
}

}  // namespace

Md5Stream::Md5Stream() : context(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(Context(context), EVP_md5(), nullptr);
}

Md5Stream::~Md5Stream() { EVP_MD_CTX_free(Context(context)); }

void Md5Stream::Update(const void* data, size_t size) {
    EVP_DigestUpdate(Context(context), data, size);
}

// Ends the digest. The context is not initialised again, so the object serves one digest only.
void Md5Stream::Final(unsigned char digest[kMd5Size]) {
    unsigned int length = 0;
    EVP_DigestFinal_ex(Context(context), digest, &length);
}

void Md5OfBuffer(const void* data, size_t size, unsigned char digest[kMd5Size]) {
    Md5Stream md5;
    md5.Update(data, size);
    md5.Final(digest);
}

std::string Md5TextOfBuffer(const void* data, size_t size) {
    unsigned char digest[kMd5Size];
    Md5OfBuffer(data, size, digest);
    return Md5UpperText(digest);
}

std::string Md5UpperText(const unsigned char digest[kMd5Size]) { return Hex(digest, "%02X"); }

std::string Md5LowerText(const unsigned char digest[kMd5Size]) { return Hex(digest, "%02x"); }

bool Md5TextOfOpenFile(FILE* file, char* out, size_t outSize) {
    if (file == nullptr || out == nullptr || outSize < kMd5TextSize) return false;
    PositionKeeper keeper(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0) return false;
    unsigned char digest[kMd5Size];
    if (!DigestStream(file, digest)) return false;
    std::string text = Md5UpperText(digest);
    text.copy(out, kMd5TextSize);
    // A buffer of exactly 32 characters is filled without a terminator, so its user must go by the
    // length.
    if (outSize > kMd5TextSize) out[kMd5TextSize] = 0;
    return true;
}

bool Md5OfNamedFile(const char* path, unsigned char digest[kMd5Size]) {
    FILE* file = OpenNarrowPath(path, L"rb");
    if (file == nullptr) return false;
    bool ok = DigestStream(file, digest);
    fclose(file);
    return ok;
}

bool ChunkDigestsOfOpenFile(FILE* file, size_t blockSize, std::vector<std::string>* out) {
    if (file == nullptr || out == nullptr || blockSize == 0) return false;
    PositionKeeper keeper(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0) return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[blockSize]);
    for (;;) {
        size_t n = fread(buffer.get(), 1, blockSize, file);
        // With blocks of 4 bytes, a 10-byte file gives three digests, the last of 2 bytes. An
        // 8-byte file gives two, as the final empty read adds none, and an empty file gives none.
        // After a read error out may already hold some digests, so false means that they must not
        // be used.
        if (n > 0) out->push_back(Md5TextOfBuffer(buffer.get(), n));
        if (n < blockSize) break;
    }
    return ferror(file) == 0;
}

bool NarrowPathExists(const char* path) {
    if (path == nullptr || *path == 0) return false;
    const std::wstring wide = Utf8ToWide(path);
    // A directory at the path counts as existing too.
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The caller closes the returned stream; null stands for an empty path, a failed conversion or a
// failed open.
FILE* OpenNarrowPath(const char* path, const wchar_t* mode) {
    if (path == nullptr || *path == 0) return nullptr;
    const std::wstring wide = Utf8ToWide(path);
    return wide.empty() ? nullptr : _wfopen(wide.c_str(), mode);
}
