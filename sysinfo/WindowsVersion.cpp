/*
 * Finds out which Windows is running and condenses it to a label, a class bit or a yes/no answer.
 * GetOsVersion takes the numbers from ntdll and turns to GetVersionExW only when the major number
 * is still zero; GetVersionLabel and GetVersionClass build on it. IsWin7OrLater asks the
 * workstation service first, while IsVistaOrLater relies on GetVersionExW alone. Nothing is
 * cached, so each call queries the system again.
 */
#include "sysinfo/WindowsVersion.h"

#include "app/ILog.h"
#include "platform/win32.h"

namespace {

typedef void(WINAPI* RtlGetNtVersionNumbersFn)(DWORD* major, DWORD* minor, DWORD* build);
typedef void(WINAPI* GetNativeSystemInfoFn)(LPSYSTEM_INFO info);

// Windows 11 still reports major version 10, so only the build number separates it from Windows
// 10.
const unsigned kWin11FirstBuild = 22000;

// The kernel's own numbers, which the compatibility shims leave alone. False when the
// library or the entry point is missing.
bool KernelVersion(DWORD& major, DWORD& minor, DWORD& build) {
    HMODULE ntdll = LoadLibraryW(L"ntdll.dll");
    if (ntdll == nullptr) return false;
    // The cast through void* avoids a compiler warning about converting between unrelated function
    // types.
    auto function = reinterpret_cast<RtlGetNtVersionNumbersFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
    if (function != nullptr) function(&major, &minor, &build);
    FreeLibrary(ntdll);
    return function != nullptr;
}

bool OrdinaryVersion(DWORD& major, DWORD& minor, DWORD& build) {
    OSVERSIONINFOEXW info = {};
    // GetVersionExW tells the extended structure from the basic one by this size, so it must be
    // set before the call.
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info))) return false;
    major = info.dwMajorVersion;
    minor = info.dwMinorVersion;
    build = info.dwBuildNumber;
    return true;
}

}  // namespace

void GetOsVersion(unsigned& major, unsigned& minor, unsigned& build) {
    DWORD ma = 0, mi = 0, bu = 0;
    // The result can be ignored: on failure the numbers stay zero, and a zero major number
    // triggers the fallback. The build is passed on with its high flag bits, which callers must
    // mask off.
    KernelVersion(ma, mi, bu);
    if (ma == 0) OrdinaryVersion(ma, mi, bu);
    major = ma;
    minor = mi;
    build = bu;
}

std::string GetVersionLabel() {
    unsigned major = 0, minor = 0, build = 0;
    GetOsVersion(major, minor, build);
    // ntdll sets flag bits above the build number: 0xF0004A65 masked with 0xFFFF is 19045, below
    // 22000 and so "win10". The test must precede the one for major 10, which Windows 11 also
    // passes.
    if ((build & 0xFFFF) >= kWin11FirstBuild) return "win11";
    if (major >= 10) return "win10";
    if (major == 6) {
        switch (minor) {
            case 3:
                return "win8.1";
            case 2:
                return "win8";
            case 1:
                return "win7";
            case 0:
                return "vista";
            default:
                return "unknown";
        }
    }
    return "xp";
}

int GetVersionClass() {
    unsigned major = 0, minor = 0, build = 0;
    GetOsVersion(major, minor, build);
    return VersionClassOf(major, minor, build);
}

int VersionClassOf(unsigned major, unsigned minor, unsigned build) {
    if ((build & 0xFFFF) >= kWin11FirstBuild) return 64;
    if (major >= 10) return 32;
    if (major == 6) {
        switch (minor) {
            case 3:
                return 16;
            case 2:
                return 8;
            case 1:
                return 4;
            case 0:
                return 2;
            default:
                return 0;
        }
    }
    return 1;
}

bool IsWin7OrLater() {
    DWORD major = 0, minor = 0, build = 0;
    LPBYTE buffer = nullptr;
    // The service allocates the buffer, so it is released with NetApiBufferFree, and only after
    // both numbers have been copied out. This path leaves build at zero, which the result does not
    // use.
    if (NetWkstaGetInfo(nullptr, 100, &buffer) == NERR_Success && buffer != nullptr) {
        auto* info = reinterpret_cast<WKSTA_INFO_100*>(buffer);
        major = info->wki100_ver_major;
        minor = info->wki100_ver_minor;
        NetApiBufferFree(buffer);
        WriteLog("Window Version : %d,%d", static_cast<int>(major), static_cast<int>(minor));
    } else {
        HMODULE ntdll = LoadLibraryW(L"ntdll.dll");
        if (ntdll != nullptr) {
            auto function = reinterpret_cast<RtlGetNtVersionNumbersFn>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetNtVersionNumbers")));
            if (function != nullptr) {
                function(&major, &minor, &build);
                WriteLog("Window Version : %d,%d", static_cast<int>(major),
                         static_cast<int>(minor));
            }
            FreeLibrary(ntdll);
        }
    }
    if (major == 0) OrdinaryVersion(major, minor, build);
    // Windows 7 is version 6.1, so 6.0 gives false while 6.1 and 10.0 give true.
    return major > 6 || (major == 6 && minor >= 1);
}

bool IsVistaOrLater() {
    OSVERSIONINFOEXW extended = {};
    extended.dwOSVersionInfoSize = sizeof(extended);
    if (GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&extended))) {
        return extended.dwMajorVersion >= 6;
    }
    // Systems that reject the extended structure's size may still accept the basic one, hence the
    // second attempt.
    OSVERSIONINFOW basic = {};
    basic.dwOSVersionInfoSize = sizeof(basic);
    if (GetVersionExW(&basic)) return basic.dwMajorVersion >= 6;
    return false;
}

bool Is64BitSystem() {
    SYSTEM_INFO info = {};
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    // In a 32-bit process on 64-bit Windows, GetSystemInfo describes the emulated processor, while
    // GetNativeSystemInfo describes the real one. It is looked up at run time so that the program
    // still loads where it does not exist.
    auto function = kernel ? reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(
                                 GetProcAddress(kernel, "GetNativeSystemInfo")))
                           : nullptr;
    if (function != nullptr) {
        function(&info);
    } else {
        GetSystemInfo(&info);
    }
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}
