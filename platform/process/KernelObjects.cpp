/*
 * Keeps a process-wide table from handle values to shared objects, and follows processes without
 * blocking on them. Insert, Find and Close work on the table under one lock, and Find returns a
 * shared pointer, so an object in use by one thread outlives a Close by another. A child still
 * running when its object is destroyed goes to the orphan list, which a successful Close checks
 * through ReapOrphans. The destructor takes the object's lock and then the orphan lock, an order
 * that new code must keep.
 */
#include "platform/process/KernelObjects.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace platform::kernel {
namespace {

std::mutex tableLock;
std::unordered_map<uintptr_t, std::shared_ptr<Object>>& Table() {
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<Object>>();
    return *table;
}
uintptr_t nextHandle = 0x10000;

std::mutex orphanLock;
std::vector<pid_t>& Orphans() {
    static auto* orphans = new std::vector<pid_t>();
    return *orphans;
}

// A child killed by signal 9 reports 128 + 9 = 137.
DWORD ExitCodeOf(int status) {
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return static_cast<DWORD>(128 + WTERMSIG(status));
    return 1;
}

}  // namespace

// The pid is queued only if the child has not been collected yet; after a successful waitpid the
// system may give the pid to another process.
ProcessObject::~ProcessObject() {
    if (!child) return;
    std::lock_guard<std::mutex> guard(lock);
    if (ended) return;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::lock_guard<std::mutex> orphanGuard(orphanLock);
    Orphans().push_back(pid);
}

// The result is kept once the end is seen, because a child can be reaped only once. For a process
// that is not a child, signal 0 merely tests existence: ESRCH means ended, with code 0 because the
// real status goes only to its parent, and a permission error counts as still running.
bool ProcessObject::Poll(DWORD* exitCode) {
    std::lock_guard<std::mutex> guard(lock);
    if (!ended) {
        if (child) {
            int status = 0;
            pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                ended = true;
                code = ExitCodeOf(status);
            } else if (got < 0) {
                ended = true;  // reaped elsewhere; the code is lost
                code = 1;
            }
        } else if (kill(pid, 0) != 0 && errno == ESRCH) {
            ended = true;
            code = 0;
        }
    }
    if (ended && exitCode != nullptr) *exitCode = code;
    return ended;
}

// Holding the lock keeps Poll from reaping the child between the check and the signal, after which
// the pid could be reused.
bool ProcessObject::Kill(int signal) {
    std::lock_guard<std::mutex> guard(lock);
    if (ended) return false;
    return kill(pid, signal) == 0;
}

FileMappingObject::~FileMappingObject() {
    close(fd);
    if (creator) shm_unlink(shmName.c_str());
}

HANDLE Insert(std::shared_ptr<Object> object) {
    std::lock_guard<std::mutex> guard(tableLock);
    uintptr_t value = nextHandle;
    nextHandle += 4;
    Table().emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> Find(HANDLE handle) {
    std::lock_guard<std::mutex> guard(tableLock);
    auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
    return it == Table().end() ? nullptr : it->second;
}

bool Close(HANDLE handle) {
    std::shared_ptr<Object> object;
    {
        std::lock_guard<std::mutex> guard(tableLock);
        auto it = Table().find(reinterpret_cast<uintptr_t>(handle));
        if (it == Table().end()) return false;
        object = std::move(it->second);
        Table().erase(it);
    }
    object.reset();  // outside the table lock: a destructor may reap
    ReapOrphans();
    return true;
}

// With 0x10000 and 0x10004 handed out, nextHandle is 0x10008: 0x10004 gives true once closed,
// while 0x10008 and 0x10002 give false.
bool WasClosed(HANDLE handle) {
    std::lock_guard<std::mutex> guard(tableLock);
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    return value >= 0x10000 && value < nextHandle && value % 4 == 0 && Table().count(value) == 0;
}

void ReapOrphans() {
    std::lock_guard<std::mutex> guard(orphanLock);
    auto& orphans = Orphans();
    for (size_t i = 0; i < orphans.size();) {
        int status = 0;
        pid_t got = waitpid(orphans[i], &status, WNOHANG);
        if (got == orphans[i] || got < 0) {
            orphans.erase(orphans.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// Uid and Gid lines list the real id first and the effective one second, so "Uid: 1000 0 0 0"
// gives uid 0. False may leave out partly filled.
bool ReadProcessCredentials(pid_t pid, Credentials& out) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) return false;
    bool haveUid = false, haveGid = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        unsigned long real = 0, effective = 0;
        if (key == "Uid:" && (fields >> real >> effective)) {
            out.uid = static_cast<uid_t>(effective);
            haveUid = true;
        } else if (key == "Gid:" && (fields >> real >> effective)) {
            out.gid = static_cast<gid_t>(effective);
            haveGid = true;
        } else if (key == "Groups:") {
            out.groups.clear();
            unsigned long group = 0;
            while (fields >> group) out.groups.push_back(static_cast<gid_t>(group));
        }
    }
    return haveUid && haveGid;
}

}  // namespace platform::kernel
