/*
 * Carries out Win32 file and folder calls with POSIX ones, turning wide paths into UTF-8 on the
 * way in and found names back into wide text on the way out. A failing system call leaves its
 * reason in errno, which is then mapped to the last error, so nothing may disturb errno in
 * between. A folder search lives on the heap behind its handle: FindFirstFileW makes it,
 * FindNextFileW moves it on and FindClose ends it.
 */
#include "platform/base/WidePath.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

// Null gives an empty string, so a null path reaches the system call as "" and fails there with
// ENOENT.
std::string ToUtf8(const wchar_t* text) {
    if (text == nullptr || *text == 0) return {};
    // The length -1 makes the count include the terminator: "abc" gives 4, and the resize below
    // cuts the string back to 3.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.c_str()); }

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY:
            return 145;  // ERROR_DIR_NOT_EMPTY
        case ENOSPC:
            return 112;  // ERROR_DISK_FULL
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

}  // namespace platform

using platform::ErrorFromErrno;
using platform::ToUtf8;

namespace {

// Reads errno, so it must run straight after the call that failed.
BOOL Fail() {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

// One search in progress. The position of the open folder stream is the only record of how far it
// has got.
struct FindState {
    DIR* dir = nullptr;
    std::string folder;
    std::string pattern;
    ~FindState() {
        if (dir) closedir(dir);
    }
};

// Stores the next match and returns true, or returns false at the end of the folder. Each call
// goes on from where the last one stopped reading.
bool FillFindData(FindState& state, LPWIN32_FIND_DATAW data) {
    while (dirent* entry = readdir(state.dir)) {
        std::string name = entry->d_name;
        // "*.*" matches every name on Windows, with or without a dot.
        bool all = state.pattern == "*.*" || state.pattern == "*";
        // Without flags fnmatch minds case, and a "*" also matches a leading dot.
        if (!all && fnmatch(state.pattern.c_str(), name.c_str(), 0) != 0) continue;
        struct stat st {};
        std::string full = state.folder + "/" + name;
        // lstat describes a link itself, so a dangling link is still listed. An entry that has
        // vanished since readdir is passed over.
        if (lstat(full.c_str(), &st) != 0) continue;
        std::wstring wide = platform::FromUtf8(name);
        // cFileName needs room for the terminator too, so a name of MAX_PATH characters or more is
        // left out, not cut short.
        if (wide.size() >= MAX_PATH) continue;
        *data = WIN32_FIND_DATAW{};
        data->dwFileAttributes =
            S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (!S_ISDIR(st.st_mode) && access(full.c_str(), W_OK) != 0)
            data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        // The size is split into halves: 5 GiB is 0x140000000, giving high 1 and low 0x40000000.
        data->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
        data->nFileSizeLow = static_cast<DWORD>(st.st_size);
        wide.copy(data->cFileName, wide.size());
        data->cFileName[wide.size()] = 0;
        return true;
    }
    return false;
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st {};
    if (path == nullptr || stat(path, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    // stat above followed the link, so the attributes are the target's; this second look only adds
    // the link bit. A link to a folder gives 0x10 | 0x400 = 0x410.
    struct stat link {};
    const DWORD reparse =
        lstat(path, &link) == 0 && S_ISLNK(link.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY | reparse;
    return (access(path, W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY) | reparse;
}

DWORD GetFileAttributesW(LPCWSTR path) { return GetFileAttributesA(ToUtf8(path).c_str()); }

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    return mkdir(ToUtf8(path).c_str(), 0755) == 0 ? TRUE : Fail();
}

BOOL RemoveDirectoryW(LPCWSTR path) { return rmdir(ToUtf8(path).c_str()) == 0 ? TRUE : Fail(); }

BOOL DeleteFileA(LPCSTR path) {
    struct stat st {};
    if (path == nullptr || lstat(path, &st) != 0) return Fail();
    // Refused here because unlink reports a folder as EISDIR on Linux, which ErrorFromErrno does
    // not map to access denied. A link to a folder is no folder to lstat, so the link itself is
    // removed.
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return unlink(path) == 0 ? TRUE : Fail();
}

BOOL DeleteFileW(LPCWSTR path) { return DeleteFileA(ToUtf8(path).c_str()); }

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    std::string target = ToUtf8(to);
    // rename replaces an existing target without asking, so the check has to come first.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && access(target.c_str(), F_OK) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return rename(ToUtf8(from).c_str(), target.c_str()) == 0 ? TRUE : Fail();
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    std::string text = ToUtf8(pattern);
    auto slash = text.find_last_of('/');
    auto state = std::make_unique<FindState>();
    state->folder = slash == std::string::npos ? "." : text.substr(0, slash);
    state->pattern = slash == std::string::npos ? text : text.substr(slash + 1);
    state->dir = opendir(state->folder.c_str());
    if (state->dir == nullptr) {
        Fail();
        return INVALID_HANDLE_VALUE;
    }
    // On no match the unique_ptr still owns the state, and returning closes the folder.
    if (!FillFindData(*state, data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // From here the handle owns the search, and only FindClose frees it.
    return state.release();
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    if (find == nullptr || find == INVALID_HANDLE_VALUE) return FALSE;
    if (FillFindData(*static_cast<FindState*>(find), data)) return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE find) {
    if (find == nullptr || find == INVALID_HANDLE_VALUE) return FALSE;
    delete static_cast<FindState*>(find);
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR path, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                         PULARGE_INTEGER totalFree) {
    std::string dir = ToUtf8(path);
    // A relative path names no drive.
    if (dir.empty() || dir[0] != '/') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct statvfs fs {};
    // Climbs to the nearest existing ancestor: with only /a present, /a/b/c is tried, then /a/b,
    // then /a. Errors other than a missing or non-folder part end the climb.
    while (statvfs(dir.c_str(), &fs) != 0) {
        auto slash = dir.find_last_of('/');
        if (errno != ENOENT && errno != ENOTDIR) return Fail();
        dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
    }
    // The counts are in units of f_frsize, widened before multiplying so that the product is
    // 64-bit. f_bavail leaves out blocks reserved for the superuser, which f_bfree includes.
    if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(fs.f_bavail) * fs.f_frsize;
    if (total) total->QuadPart = static_cast<ULONGLONG>(fs.f_blocks) * fs.f_frsize;
    if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(fs.f_bfree) * fs.f_frsize;
    return TRUE;
}

DWORD GetTempPathW(DWORD size, LPWSTR out) {
    const char* dir = std::getenv("TMPDIR");
    std::wstring path = platform::FromUtf8(dir && *dir ? dir : "/tmp");
    if (path.back() != L'/') path += L'/';
    // For "/tmp/", 5 characters, a size of 5 returns 6 and writes nothing, while a size of 6
    // writes the text and returns 5.
    if (size <= path.size()) return static_cast<DWORD>(path.size() + 1);
    path.copy(out, path.size());
    out[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    // "t" has no meaning here; line ends are written as they are.
    std::string m;
    for (const wchar_t* p = mode; p && *p; ++p) {
        if (*p != L't') m += static_cast<char>(*p);
    }
    return std::fopen(ToUtf8(path).c_str(), m.c_str());
}

int _wremove(const wchar_t* path) { return std::remove(ToUtf8(path).c_str()); }

int _fseeki64(FILE* stream, long long offset, int origin) {
    return fseeko(stream, static_cast<off_t>(offset), origin);
}

long long _ftelli64(FILE* stream) { return static_cast<long long>(ftello(stream)); }
