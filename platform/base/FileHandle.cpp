// File handles of the stand-in: a descriptor in the kernel handle table, with the share
// mode of its open held across processes (ShareModes).
#include "platform/base/ShareModes.h"
#include "platform/base/WidePath.h"
#include "platform/process/KernelObjects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <string>

using platform::ErrorFromErrno;
using platform::ToUtf8;
namespace share = platform::share;

namespace {

// Owns the descriptor, which is closed when the last shared reference goes. An operation holds
// such a reference while it runs, so the descriptor stays open until it is done.
class FileObject : public platform::kernel::Object {
public:
    FileObject(int fd, unsigned rights, bool link) : fd(fd), rights(rights), link(link) {}
    ~FileObject() override { close(fd); }

    const int fd;
    // Bits of share::kRead, kWrite and kDelete, fixed when the file is opened and tested by
    // FindAllowed.
    const unsigned rights;
    // A symbolic link opened as itself.
    const bool link;
};

// Returns null, with the last error set, for a handle that is not a file's, so callers can simply
// return failure.
std::shared_ptr<FileObject> FindFile(HANDLE handle) {
    auto file = platform::kernel::FindAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// The handle's file when the handle may do `right` to it.
std::shared_ptr<FileObject> FindAllowed(HANDLE handle, unsigned right) {
    auto file = FindFile(handle);
    // An unknown handle has already set its own error, so only a known file lacking the right is
    // reported as access denied.
    if (file && !(file->rights & right)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// Takes the error as an argument, so a caller can pass one that no system call has set.
BOOL Fail(int error) {
    SetLastError(ErrorFromErrno(error));
    return FALSE;
}

// Access bits not tested here add no right. FILE_READ_ATTRIBUTES alone gives 0: such a handle can
// still report its size and information, but ReadFile refuses it.
unsigned RightsOf(DWORD access) {
    unsigned rights = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) rights |= share::kRead;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        rights |= share::kWrite;
    if (access & (DELETE | GENERIC_ALL)) rights |= share::kDelete;
    return rights;
}

// Uses the same bits as RightsOf. A share mode of 0 shares nothing.
unsigned SharedOf(DWORD shareMode) {
    unsigned shared = 0;
    if (shareMode & FILE_SHARE_READ) shared |= share::kRead;
    if (shareMode & FILE_SHARE_WRITE) shared |= share::kWrite;
    if (shareMode & FILE_SHARE_DELETE) shared |= share::kDelete;
    return shared;
}

bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Opens without creating first, so that a file that exists is never replaced before its
// share mode has been checked. *created tells whether this call made the file.
int OpenFor(const std::string& path, int mode, DWORD disposition, bool* created) {
    const bool mayCreate =
        disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    for (;;) {
        *created = false;
        if (disposition != CREATE_NEW) {
            // O_CLOEXEC keeps the descriptor from passing to programs started later.
            int fd = open(path.c_str(), mode | O_CLOEXEC);
            // Only a missing file, under a disposition that may create, goes on to the creating
            // open; other failures return with errno intact.
            if (fd >= 0 || errno != ENOENT || !mayCreate) return fd;
        }
        // O_EXCL makes success proof that this call made the file, which *created relies on. The
        // umask narrows 0666.
        int fd = open(path.c_str(), mode | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) *created = true;
        // Made by someone else in between: open it as existing.
        if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) return fd;
    }
}

HANDLE Invalid(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// The order matters: open, check for a folder, take the share mode, and only then truncate. An
// open refused for sharing thus leaves the contents as they were.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD flags, HANDLE) {
    if (name == nullptr || *name == 0 || disposition < CREATE_NEW ||
        disposition > TRUNCATE_EXISTING)
        return Invalid(ERROR_INVALID_PARAMETER);
    const std::string path = ToUtf8(name);
    const unsigned rights = RightsOf(access);
    if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) && IsLink(path)) {
        // O_PATH with O_NOFOLLOW gets a descriptor for the link itself, which cannot be read. This
        // branch returns before any share mode is taken.
        int fd = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return Invalid(ErrorFromErrno(errno));
        return platform::kernel::Insert(std::make_shared<FileObject>(fd, rights, true));
    }
    // The share marks need a descriptor open for reading, whatever the access asked for.
    const int mode = (rights & share::kWrite) ? O_RDWR : O_RDONLY;
    bool created = false;
    int fd = OpenFor(path, mode, disposition, &created);
    // EEXIST gets its own code here, since ErrorFromErrno would turn it into ERROR_ALREADY_EXISTS,
    // used below for a successful open.
    if (fd < 0) return Invalid(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
        close(fd);
        return Invalid(ERROR_ACCESS_DENIED);
    }
    if (!share::Take(fd, rights, SharedOf(shareMode))) {
        // Saved first, because close and unlink may overwrite errno.
        const int reason = errno;
        close(fd);
        // A file made by this call is removed again, so a failed open leaves no empty file behind.
        if (created) unlink(path.c_str());
        return Invalid(reason == EBUSY ? ERROR_SHARING_VIOLATION : ErrorFromErrno(reason));
    }
    const bool truncate =
        !created && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    if (truncate && ftruncate(fd, 0) != 0) {
        const int reason = errno;
        close(fd);
        return Invalid(ErrorFromErrno(reason));
    }
    // The object takes over the descriptor, so it must not be closed by hand after this.
    HANDLE handle = platform::kernel::Insert(std::make_shared<FileObject>(fd, rights, false));
    // The last error is set on success too: with CREATE_ALWAYS or OPEN_ALWAYS it tells the caller
    // whether the file was already there.
    const bool existed = !created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

// The end of the file is a success with *read at 0. Fewer bytes than asked for may come back, as
// only an interrupted read is repeated.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED) {
    if (read) *read = 0;
    auto file = FindAllowed(handle, share::kRead);
    if (!file) return FALSE;
    ssize_t got;
    do {
        // The :: is needed because the parameter read hides the function.
        got = ::read(file->fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return Fail(errno);
    if (read) *read = static_cast<DWORD>(got);
    return TRUE;
}

// Keeps writing until everything is out: if 600 of 1000 bytes go first, the next round writes 400
// from offset 600. On failure *written still tells how many bytes went through.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED) {
    if (written) *written = 0;
    auto file = FindAllowed(handle, share::kWrite);
    if (!file) return FALSE;
    const char* data = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < size) {
        ssize_t put = ::write(file->fd, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno and would loop forever, so it is reported as a full
        // disk.
        if (put <= 0) {
            if (written) *written = done;
            return Fail(put < 0 ? errno : ENOSPC);
        }
        done += static_cast<DWORD>(put);
    }
    if (written) *written = done;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                      DWORD method) {
    auto file = FindFile(handle);
    if (!file) return FALSE;
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int whence = method == FILE_BEGIN     ? SEEK_SET
                       : method == FILE_CURRENT ? SEEK_CUR
                                                : SEEK_END;
    // Seeking beyond the end is allowed and does not change the size. In a file of 100 bytes, -10
    // from FILE_END gives 90, while -101 fails with EINVAL, reported as a negative seek.
    off_t at = lseek(file->fd, static_cast<off_t>(distance.QuadPart), whence);
    if (at < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
        return FALSE;
    }
    if (newPosition) newPosition->QuadPart = at;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
    auto file = FindAllowed(handle, share::kWrite);
    if (!file) return FALSE;
    // Moving by 0 only asks for the position, which becomes the new size: a shorter file grows
    // with zeros, a longer one is cut.
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(errno);
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
    auto file = FindFile(handle);
    if (!file) return FALSE;
    struct stat st {};
    if (fstat(file->fd, &st) != 0) return Fail(errno);
    // For a link st_size is the length of its target text, so 0 is reported to match a handle that
    // reads nothing.
    if (size) size->QuadPart = file->link ? 0 : st.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = FindFile(handle);
    if (!file) return FALSE;
    // EINVAL means that this kind of file does not support syncing, which counts as success.
    return fdatasync(file->fd) == 0 || errno == EINVAL ? TRUE : Fail(errno);
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID, DWORD, LPVOID, DWORD, LPDWORD returned,
                     LPOVERLAPPED) {
    if (returned) *returned = 0;
    if (code != FSCTL_SET_SPARSE) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    // Nothing needs changing, so only the handle and its write right are checked.
    return FindAllowed(handle, share::kWrite) ? TRUE : FALSE;
}

BOOL GetFileInformationByHandle(HANDLE handle, LPBY_HANDLE_FILE_INFORMATION info) {
    auto file = FindFile(handle);
    if (!file) return FALSE;
    struct stat st {};
    // errno says nothing about a null info, so EINVAL stands in for it.
    if (info == nullptr || fstat(file->fd, &st) != 0) return Fail(info ? errno : EINVAL);
    *info = BY_HANDLE_FILE_INFORMATION{};
    if (file->link) {
        info->dwFileAttributes = FILE_ATTRIBUTE_REPARSE_POINT;
    } else if (S_ISDIR(st.st_mode)) {
        info->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        // Looks at the write bits of all classes, not at what the caller may do: mode 0444 is
        // read-only, 0644 is normal.
        info->dwFileAttributes =
            (st.st_mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    }
    info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    info->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    info->nFileSizeLow = static_cast<DWORD>(st.st_size);
    info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    // The inode number is split in two and, with the volume number, tells whether two handles are
    // the same file.
    info->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_ino) >> 32);
    info->nFileIndexLow = static_cast<DWORD>(st.st_ino);
    return TRUE;
}

namespace {

// Asks the kernel for the descriptor's present path, so the answer follows renames made since the
// open.
bool FinalPath(const FileObject& file, std::string* out) {
    char buffer[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
    ssize_t n = readlink(self.c_str(), buffer, sizeof(buffer));
    // readlink adds no terminator and cuts silently, so a completely filled buffer counts as a
    // failure.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof(buffer))) return false;
    out->assign(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace

DWORD GetFinalPathNameByHandleW(HANDLE handle, LPWSTR out, DWORD size, DWORD) {
    auto file = FindFile(handle);
    if (!file) return 0;
    std::string path;
    if (!FinalPath(*file, &path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::wstring wide = platform::FromUtf8(path);
    // The path "/a/b" has 4 characters: a size of 4 returns 5 and writes nothing, a size of 5
    // returns 4.
    if (out == nullptr || size <= wide.size()) return static_cast<DWORD>(wide.size() + 1);
    wide.copy(out, wide.size());
    out[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

BOOL SetFileInformationByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                DWORD size) {
    auto file = FindAllowed(handle, share::kDelete);
    if (!file) return FALSE;
    const auto* rename = static_cast<const FILE_RENAME_INFO*>(info);
    if (kind != FileRenameInfo || rename == nullptr || size < sizeof(FILE_RENAME_INFO) ||
        rename->RootDirectory != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from;
    if (!FinalPath(*file, &from)) return Fail(ENOENT);
    // FileNameLength counts bytes and the text need not be terminated, so the length is divided by
    // the character size.
    const std::string to =
        ToUtf8(std::wstring(rename->FileName, rename->FileNameLength / sizeof(WCHAR)));
    // rename would replace the target silently, so both the caller's wish and the target's share
    // mode are checked before it.
    if (access(to.c_str(), F_OK) == 0) {
        if (!rename->ReplaceIfExists) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (share::Refused(to, share::kDelete)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : Fail(errno);
}
