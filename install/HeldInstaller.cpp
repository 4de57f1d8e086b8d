/*
 * Opens a file, hashes it through the open handle and keeps that handle for as long as the result
 * has to stay true. HoldVerified sets the order: it drops any earlier file, opens the new one and
 * resolves its real path, ends the download's hold, then compares digests. After a success the
 * handle and the start path stay set until Release, which the destructor and the next HoldVerified
 * call.
 */
#include "install/HeldInstaller.h"

#include "download/transfer/HandOffHold.h"
#include "download/verify/Md5Digest.h"
#include "install/FileDigest.h"

#include <memory>

namespace {

constexpr DWORD kChunk = 1048576;

// The final path as the system reports it, in the form the shell starts: without the
// prefix that marks a path of any length ("\\?\", "\\?\UNC\").
std::wstring StartablePath(std::wstring path) {
    static const std::wstring unc = L"\\\\?\\UNC\\";
    static const std::wstring prefix = L"\\\\?\\";
    // The longer prefix is tested first because it also begins with the shorter one.
    // "\\?\UNC\srv\share\a.exe" becomes "\\srv\share\a.exe", and "\\?\C:\a.exe" becomes
    // "C:\a.exe".
    if (path.compare(0, unc.size(), unc) == 0) return L"\\\\" + path.substr(unc.size());
    if (path.compare(0, prefix.size(), prefix) == 0) path.erase(0, prefix.size());
    return path;
}

bool AllChunksMatch(const std::vector<std::string>& found,
                    const std::vector<std::string>& expected) {
    // Without the test for an empty list, an empty file, which yields no chunks, would match a
    // missing list, as the loop would compare nothing.
    if (expected.empty() || found.size() != expected.size()) return false;
    for (size_t i = 0; i < found.size(); ++i)
        if (!SameDigest(found[i], expected[i])) return false;
    return true;
}

}  // namespace

HeldInstaller::~HeldInstaller() { Release(); }

void HeldInstaller::Release() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    startPath.clear();
}

bool HeldInstaller::HoldVerified(const std::wstring& path, const std::string& wholeMd5,
                                 const std::vector<std::string>& chunkMd5, std::string* problem) {
    Release();
    if (!Open(path, problem)) return false;
    // Held here now: the download's own hold, kept since its end, may go.
    HandOffHold::Release(path);
    std::string whole;
    std::vector<std::string> chunks;
    if (!Digests(&whole, &chunks)) {
        *problem = "the file cannot be read";
    } else if (SameDigest(whole, wholeMd5) || AllChunksMatch(chunks, chunkMd5)) {
        return true;
    } else {
        *problem = "md5 " + whole + ", expected " + wholeMd5;
    }
    Release();
    return false;
}

bool HeldInstaller::Open(const std::wstring& path, std::string* problem) {
    // Sharing only reads makes this fail while another handle has write access, and refuses later
    // opens for writing or deleting. The reparse flag opens a link itself rather than its target,
    // so the attribute test below can see it.
    file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = GetLastError() == ERROR_SHARING_VIOLATION
                       ? "the file is in use by another program"
                       : "the file cannot be opened";
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        *problem = "the path is a link or a folder, not the downloaded file";
    } else if (!ReadStartPath()) {
        *problem = "the file's own path cannot be read";
    } else {
        return true;
    }
    Release();
    return false;
}

bool HeldInstaller::ReadStartPath() {
    // The first call returns the size with the terminator, the second the length without it.
    // "C:\a.exe" gives 9, then 8; a length that reaches the size means the path did not fit.
    DWORD size =
        GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) return false;
    std::wstring final(size, L'\0');
    DWORD length =
        GetFinalPathNameByHandleW(file, &final[0], size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= size) return false;
    final.resize(length);
    startPath = StartablePath(final);
    return true;
}

bool HeldInstaller::Digests(std::string* whole, std::vector<std::string>* chunks) const {
    LARGE_INTEGER start{};
    // Rewinds, so that the digests cover the file from byte 0 wherever the handle's position
    // stood.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunk]);
    Md5Stream all;
    for (;;) {
        // One chunk per round, so that each chunk's digest comes from one read.
        DWORD have = 0;
        // A read may return less than was asked for. Filling the buffer keeps the chunk limits at
        // multiples of 1 MiB, which the comparison with the expected chunk digests depends on.
        while (have < kChunk) {
            DWORD read = 0;
            if (!ReadFile(file, buffer.get() + have, kChunk - have, &read, nullptr)) return false;
            if (read == 0) break;
            have += read;
        }
        if (have == 0) break;
        all.Update(buffer.get(), have);
        chunks->push_back(Md5TextOfBuffer(buffer.get(), have));
        // A short chunk is the last one: 2.5 MiB gives two full chunks and one of 524288 bytes. A
        // file of exactly 2 MiB ends at the empty read above instead, without adding a digest for
        // an empty chunk.
        if (have < kChunk) break;
    }
    unsigned char digest[kMd5Size];
    all.Final(digest);
    *whole = Md5UpperText(digest);
    return true;
}
