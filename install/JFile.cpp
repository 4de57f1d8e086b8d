/*
 * Wraps one C stream. Open replaces any earlier stream, the transfer and position calls work on
 * the current one, and Close or the destructor ends it.
 */
#include "install/JFile.h"

#include "install/FolderHelpers.h"
#include "platform/win32.h"

#include <cerrno>

JFile::~JFile() { Close(); }

std::wstring JFile::ModeText(unsigned flags) {
    std::wstring mode;
    if (flags & kWrite) mode += L'w';
    if (flags & kRead) mode += L'r';
    if (flags & kText) {
        mode += L't';
    } else if (flags & kBinary) {
        mode += L'b';
    }
    // Write, read and text together give "wrt", which is turned into append mode, so existing
    // content is kept where "w" would empty the file.
    if (mode == L"wrt") mode = L"at";
    return mode;
}

bool JFile::Open(const std::wstring& path, unsigned flags) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (!(flags & kWrite)) {
            lastError = -1;
            return false;
        }
        CreateParentDirectories(path);
    }
    Close();
    // Cleared first so that a failure does not report an older error; if the open fails and sets
    // none, lastError becomes -1.
    errno = 0;
    handle = _wfopen(path.c_str(), ModeText(flags).c_str());
    lastError = handle ? 0 : (errno ? errno : -1);
    return handle != nullptr;
}

void JFile::Close() {
    if (handle) std::fclose(handle);
    handle = nullptr;
}

int64_t JFile::Read(void* buffer, int64_t count) {
    if (!handle || !buffer || count < 0) return -1;
    // A count below the one asked for means end of file or a read error; -1 is kept for a missing
    // stream or buffer and a negative count.
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), handle));
}

int64_t JFile::Write(const void* buffer, int64_t count) {
    if (!handle || !buffer || count < 0) return -1;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), handle));
}

int JFile::Seek(int64_t offset, int origin) {
    if (!handle) return -1;
    return _fseeki64(handle, offset, origin) == 0 ? 0 : -1;
}

int64_t JFile::Tell() { return handle ? _ftelli64(handle) : -1; }

uint64_t JFile::GetLength() {
    if (!handle) return ~0ull;
    int64_t position = Tell();
    if (Seek(0, SEEK_END) != 0) return ~0ull;
    int64_t length = Tell();
    Seek(position, SEEK_SET);
    return static_cast<uint64_t>(length);
}
