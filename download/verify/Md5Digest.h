// MD5 digest routines (RFC 1321, through OpenSSL). No state between calls; files are
// read in large blocks so that a whole installer is digested at disk speed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t kMd5Size = 16;
constexpr size_t kMd5TextSize = 32;

// Incremental digest for callers that feed data piece by piece.
class Md5Stream {
public:
    Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;
    ~Md5Stream();

    void Update(const void* data, size_t size);
    void Final(unsigned char digest[kMd5Size]);

private:
    void* context;
};

void Md5OfBuffer(const void* data, size_t size, unsigned char digest[kMd5Size]);
std::string Md5TextOfBuffer(const void* data, size_t size);

// 32 upper-case hexadecimal digits; the lower-case form serves callers outside the download.
std::string Md5UpperText(const unsigned char digest[kMd5Size]);
std::string Md5LowerText(const unsigned char digest[kMd5Size]);

// Digest of an open file from offset 0 to its end, as upper-case text into a buffer of at
// least 32 characters (terminated when there is room); the file position is restored.
bool Md5TextOfOpenFile(FILE* file, char* out, size_t outSize);
// Digest of the named file (UTF-8 path); false when it does not open for reading.
bool Md5OfNamedFile(const char* path, unsigned char digest[kMd5Size]);
// Upper-case digest of each block of blockSize bytes from offset 0, appended to out; the
// last block holds the rest. The file position is restored.
bool ChunkDigestsOfOpenFile(FILE* file, size_t blockSize, std::vector<std::string>* out);

// Opens a file named by a narrow (UTF-8) path with a C run-time mode such as L"rb".
FILE* OpenNarrowPath(const char* path, const wchar_t* mode);
// Whether something exists at a narrow (UTF-8) path, asked through the wide call: the
// ANSI one would lose a name outside the system's code page.
bool NarrowPathExists(const char* path);
