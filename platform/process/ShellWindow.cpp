// The desktop shell's window, found only to learn which user the desktop belongs to.
// The shell runs as the user who asked for elevation (PKEXEC_UID, else SUDO_UID) when we
// are root, or as ourselves otherwise; with no such user there is no shell window.
#include "platform/win32.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ShellWindowTag {
    int unused;
} shellWindow;

bool DesktopUid(uid_t& out) {
    if (geteuid() != 0) {
        out = getuid();
        return true;
    }
    for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == 0) continue;
        char* end = nullptr;
        unsigned long uid = std::strtoul(value, &end, 10);
        if (*end == 0 && uid != 0) {
            out = static_cast<uid_t>(uid);
            return true;
        }
    }
    return false;
}

uid_t RealUidOf(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 4, "Uid:") == 0) {
            std::istringstream fields(line.substr(4));
            unsigned long uid = 0;
            if (fields >> uid) return static_cast<uid_t>(uid);
        }
    }
    return static_cast<uid_t>(-1);
}

// The oldest running process of the user stands for its desktop shell.
DWORD FirstProcessOf(uid_t uid) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    unsigned long best = 0;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (pid == 0 || *end != 0) continue;
        if ((best == 0 || pid < best) && RealUidOf(entry->d_name) == uid) best = pid;
    }
    closedir(proc);
    return static_cast<DWORD>(best);
}

}  // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    uid_t uid = 0;
    if (className == nullptr || std::wcscmp(className, L"Shell_TrayWnd") != 0 || !DesktopUid(uid)) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(&shellWindow);
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    uid_t uid = 0;
    DWORD pid = 0;
    if (window == reinterpret_cast<HWND>(&shellWindow) && DesktopUid(uid))
        pid = FirstProcessOf(uid);
    if (processId != nullptr) *processId = pid;
    return pid;
}

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
    const std::string proc = "/proc/" + std::to_string(processId);
    if (sessionId == nullptr || processId == 0 || access(proc.c_str(), F_OK) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::ifstream file(proc + "/sessionid");
    unsigned long session = 0;
    if (!(file >> session)) session = 0;
    *sessionId = static_cast<DWORD>(session);
    return TRUE;
}
