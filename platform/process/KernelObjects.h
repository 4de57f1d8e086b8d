// The handle table behind processes, tokens and file mappings. A handle names one
// object until CloseHandle; handle values are never reused.
#pragma once

#include "platform/win32.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::kernel {

class Object {
public:
    virtual ~Object() = default;
};

// A process: either our own child (waited for with waitpid) or one opened by id.
class ProcessObject : public Object {
public:
    ProcessObject(pid_t pid, bool child) : pid(pid), child(child) {}
    ~ProcessObject() override;

    // True once the process has ended; `exitCode` is then valid. Never blocks.
    bool Poll(DWORD* exitCode);
    bool Kill(int signal);

    const pid_t pid;
    const bool child;

private:
    std::mutex lock;
    bool ended = false;
    DWORD code = 0;
};

class ThreadObject : public Object {};

struct Credentials {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

class TokenObject : public Object {
public:
    explicit TokenObject(Credentials credentials) : credentials(std::move(credentials)) {}
    const Credentials credentials;
};

class FileMappingObject : public Object {
public:
    FileMappingObject(int fd, size_t size, std::string shmName, bool creator)
        : fd(fd), size(size), shmName(std::move(shmName)), creator(creator) {}
    ~FileMappingObject() override;

    const int fd;
    const size_t size;
    const std::string shmName;
    const bool creator;
};

HANDLE Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Find(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(Find(handle));
}
// Removes the handle; false when it is not one of the table's.
bool Close(HANDLE handle);
// A value the table handed out and that has been closed since.
bool WasClosed(HANDLE handle);

// Children whose handles were closed before they ended; reaped whenever a process
// starts or a handle closes, so none stays a zombie for long.
void ReapOrphans();

// The process status of `pid` from /proc: effective uid and gid and the groups.
bool ReadProcessCredentials(pid_t pid, Credentials& out);

}  // namespace platform::kernel
