/*
 * Implements a small part of the Win32 API on POSIX and standard library calls. Failures are
 * reported as on Windows, through a return value and, in CloseHandle, a last error kept per
 * thread, so one thread's error does not overwrite another's. The COM start and stop calls do
 * nothing and need no order.
 */
#include "platform/win32.h"

#include "platform/process/KernelObjects.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

ULONGLONG GetTickCount64() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before multiplying: 12 s and 345678901 ns give 12000 + 345 = 12345
    // ms.
    return static_cast<ULONGLONG>(now.tv_sec) * 1000u +
           static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Kernel objects (processes, tokens, file mappings) are released through the handle
// table; other handles of the subset need no release.
BOOL CloseHandle(HANDLE handle) {
    if (platform::kernel::Close(handle)) return TRUE;
    // Close has already refused the handle. WasClosed tells a second close, which is an error,
    // from a handle the table never held, which counts as success.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        platform::kernel::WasClosed(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HRESULT CoInitialize(LPVOID) { return S_OK; }

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }

void CoUninitialize() {}

HRESULT CoCreateGuid(GUID* guid) {
    if (guid == nullptr) return E_INVALIDARG;
    unsigned char bytes[16];
    size_t have = 0;
    // getrandom may deliver fewer bytes than asked, so the loop goes on until all 16 are there.
    while (have < sizeof(bytes)) {
        ssize_t got = getrandom(bytes + have, sizeof(bytes) - have, 0);
        if (got <= 0) return E_FAIL;
        have += static_cast<size_t>(got);
    }
    // The masks replace only the marker bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in
    // byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant
    guid->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                  static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    guid->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid->Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = bytes[8 + i];
    return S_OK;
}

void OutputDebugStringA(LPCSTR text) {
    if (text != nullptr && std::getenv("WIN32_STANDIN_DEBUG_OUTPUT") != nullptr) {
        std::fputs(text, stderr);
    }
}

void OutputDebugStringW(LPCWSTR text) {
    if (text != nullptr && std::getenv("WIN32_STANDIN_DEBUG_OUTPUT") != nullptr) {
        std::fprintf(stderr, "%ls", text);
    }
}

HLOCAL LocalFree(HLOCAL memory) {
    // The memory must come from malloc or its kin; null is accepted, and a null result means
    // success.
    std::free(memory);
    return nullptr;
}
