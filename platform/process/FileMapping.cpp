// Named file mappings over POSIX shared memory. The object name is the mapping's name
// with separators replaced, so "Local\\Name" and "Name" stay distinct but valid.
#include "platform/win32.h"

#include "platform/process/KernelObjects.h"
#include "platform/process/Spawn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

using namespace platform::kernel;

namespace {

// Guards Views, which maps each view's start address to its length, because munmap needs a length
// and UnmapViewOfFile receives only the address.
std::mutex viewLock;
std::map<const void*, size_t>& Views() {
    static auto* views = new std::map<const void*, size_t>();
    return *views;
}

// Turns "Local\Name" into "/Local_Name", since a portable POSIX shared memory name has one leading
// slash and no others. The limit of 240 counts UTF-8 bytes, not characters.
bool ShmName(LPCWSTR name, std::string& out) {
    std::string text = Utf8(name);
    if (text.empty() || text.size() > 240) return false;
    for (auto& c : text) {
        if (c == '/' || c == '\\') c = '_';
    }
    out = "/" + text;
    return true;
}

// As on Windows, a named block lives while a process holds a handle to it: every handle
// holds a shared lock. One that nobody holds any more (its processes ended without
// closing it) and that its creator had sized is gone; one still being sized by its
// creator has no size yet and counts as held.
bool Abandoned(int fd) {
    // The exclusive lock is refused while another open descriptor holds a shared one, so getting
    // it shows that nobody holds a lock at that moment.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    struct stat info {};
    const bool sized = fstat(fd, &info) == 0 && info.st_size > 0;
    flock(fd, LOCK_UN);
    return sized;
}

// Takes ownership of fd. The size is read back from the block, so opening an existing one records
// its real size and not what the caller asked for. The shared lock is held through fd, which the
// object closes when it is destroyed.
HANDLE Wrap(int fd, const std::string& shmName, bool creator) {
    flock(fd, LOCK_SH);
    struct stat info {};
    fstat(fd, &info);
    return Insert(std::make_shared<FileMappingObject>(fd, static_cast<size_t>(info.st_size),
                                                      shmName, creator));
}

DWORD ErrorFrom(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case EACCES:
            return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

// Creates a block, or opens the existing one of that name. Only memory-backed mappings are made,
// so file must be INVALID_HANDLE_VALUE. The size joins two halves: high 1 and low 0 give
// 4294967296 bytes.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name) {
    const uint64_t size = (static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
    if (file != INVALID_HANDLE_VALUE || size == 0 ||
        (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string shmName;
    bool named = name != nullptr && *name != 0;
    if (named && !ShmName(name, shmName)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    if (!named)
        shmName = "/win32-standin-anon-" + std::to_string(getpid()) + "-" +
                  std::to_string(GetTickCount64());
    int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && named) {
        const int existing = shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
        const bool abandoned = existing >= 0 && Abandoned(existing);
        if (existing >= 0) close(existing);
        if (abandoned) {
            shm_unlink(shmName.c_str());
            fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        } else {
            // The probe above may have changed errno, and the checks below rely on EEXIST to
            // choose opening the existing block.
            errno = EEXIST;
        }
    }
    if (fd >= 0) {
        // The lock comes before the size: a block that is sized but not locked looks abandoned to
        // another process, which would then unlink it.
        flock(fd, LOCK_SH);
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            int error = errno;
            close(fd);
            shm_unlink(shmName.c_str());
            SetLastError(ErrorFrom(error));
            return nullptr;
        }
        // The descriptor keeps the memory alive, so an unnamed block can lose its name at once and
        // can no longer be opened by it.
        if (!named) {
            shm_unlink(shmName.c_str());
            shmName.clear();
        }
        HANDLE handle = Wrap(fd, shmName, named);
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    if (errno != EEXIST) {
        SetLastError(ErrorFrom(errno));
        return nullptr;
    }
    fd = shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFrom(errno));
        return nullptr;
    }
    HANDLE handle = Wrap(fd, shmName, false);
    // The handle is valid here; the error code only tells the caller that it got an existing
    // block.
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
}

HANDLE OpenFileMappingW(DWORD access, BOOL inheritHandle, LPCWSTR name) {
    std::string shmName;
    if (name == nullptr || !ShmName(name, shmName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool write = (access & FILE_MAP_WRITE) != 0;
    // Without write access the descriptor is read-only, and a later writable view through it fails
    // in mmap, which MapViewOfFile reports as ERROR_ACCESS_DENIED.
    int fd = shm_open(shmName.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ErrorFrom(errno));
        return nullptr;
    }
    return Wrap(fd, shmName, false);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                     SIZE_T bytes) {
    auto object = FindAs<FileMappingObject>(mapping);
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    if (!object || offset >= object->size ||
        offset % static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zero bytes means up to the end: size 10000 and offset 4096 give 5904. The check above keeps
    // offset below size, so this remainder is never zero.
    size_t length = bytes != 0 ? bytes : static_cast<size_t>(object->size - offset);
    if (offset + length > object->size) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    int protection = PROT_READ;
    if (access & FILE_MAP_WRITE) protection |= PROT_WRITE;
    void* view =
        mmap(nullptr, length, protection, MAP_SHARED, object->fd, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(viewLock);
    Views()[view] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID address) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(viewLock);
        auto it = Views().find(address);
        if (it == Views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        Views().erase(it);
    }
    // The entry is erased first: once munmap frees the address, another thread may map a view
    // there and record it, and a late erase would remove that new entry.
    munmap(const_cast<void*>(address), length);
    return TRUE;
}
