/*
 * Implements the process calls on top of the handle table: those that take a handle look up its
 * ProcessObject, which does the polling and signalling. A handle of another kind fails with
 * ERROR_INVALID_HANDLE. GetProcessId also accepts the pseudo handle, which has no table entry.
 */
#include "platform/win32.h"

#include "platform/process/KernelObjects.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using platform::kernel::FindAs;
using platform::kernel::ProcessObject;

namespace {
// The pseudo handle of the calling process, as Windows gives it.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}  // namespace

// Checks about every 10 ms, so an end may be noticed one step late. A timeout of 0 polls once and
// returns. The shared pointer keeps the object alive if another thread closes the handle
// meanwhile.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto process = FindAs<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (process->Poll(nullptr)) return WAIT_OBJECT_0;
        if (milliseconds != INFINITE && GetTickCount64() - start >= milliseconds)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = FindAs<ProcessObject>(process);
    if (!object || exitCode == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Poll writes exitCode only for a process that has ended.
    if (!object->Poll(exitCode)) *exitCode = STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto object = FindAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The signal is sent without waiting for the process to go. This also fails once an earlier
    // Poll has seen the end.
    if (!object->Kill(SIGKILL)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId) {
    platform::kernel::Credentials unused;
    // Reading the credentials serves only as a test that the process exists. The object is marked
    // as no child, so it is never waited for.
    if (processId == 0 ||
        !platform::kernel::ReadProcessCredentials(static_cast<pid_t>(processId), unused)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return platform::kernel::Insert(
        std::make_shared<ProcessObject>(static_cast<pid_t>(processId), false));
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD GetProcessId(HANDLE process) {
    if (process == kCurrentProcess) return GetCurrentProcessId();
    auto object = FindAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(object->pid);
}
