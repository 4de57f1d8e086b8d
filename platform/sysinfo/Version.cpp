/*
 * Answers version, workstation and processor queries from the environment and uname.
 * GetHostVersion is the one source of the version and reads its variable on every call. Its
 * callers present the result differently: RtlGetNtVersionNumbers adds high bits to the build,
 * GetVersionExW caps the version, and NetWkstaGetInfo passes major and minor on unchanged. The
 * processor queries share FillSystemInfo and differ only in the architecture they hand it.
 */
#include "platform/sysinfo/NtVersion.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

HostVersion GetHostVersion() {
    HostVersion v{10, 0, 19045};
    const char* text = std::getenv("WIN32_STANDIN_WINVER");
    unsigned major = 0, minor = 0, build = 0;
    // Two numbers are enough: "6.1" gives 6.1 with build 0, while "10" alone keeps the default.
    if (text != nullptr && std::sscanf(text, "%u.%u.%u", &major, &minor, &build) >= 2) {
        v = HostVersion{major, minor, build};
    }
    return v;
}

// Each pointer may be null. Build 19045 comes out as 0xF0004A65, so a caller wanting the plain
// number must mask the high bits off.
void WINAPI RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build) {
    HostVersion v = GetHostVersion();
    if (major) *major = v.major;
    if (minor) *minor = v.minor;
    // The kernel marks free builds in the upper half of the build number.
    if (build) *build = v.build | 0xF0000000u;
}

}  // namespace platform

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    // The caller must set the size first; it may name either structure, since both begin with the
    // fields written below.
    if (info == nullptr || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                            info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    platform::HostVersion v = platform::GetHostVersion();
    // Without a compatibility manifest the ordinary call stops at Windows 8.
    if (v.major > 6 || (v.major == 6 && v.minor > 2)) v = {6, 2, 9200};
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

NET_API_STATUS NetWkstaGetInfo(LMSTR, DWORD level, LPBYTE* buffer) {
    if (level != 100 || buffer == nullptr) return ERROR_INVALID_PARAMETER;
    platform::HostVersion v = platform::GetHostVersion();
    // The zeroed block leaves both name pointers null. The caller owns it and releases it with
    // NetApiBufferFree, whose free matches this calloc.
    auto* info = static_cast<WKSTA_INFO_100*>(std::calloc(1, sizeof(WKSTA_INFO_100)));
    if (info == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    info->wki100_platform_id = 500;
    info->wki100_ver_major = v.major;
    info->wki100_ver_minor = v.minor;
    *buffer = reinterpret_cast<LPBYTE>(info);
    return NERR_Success;
}

NET_API_STATUS NetApiBufferFree(LPVOID buffer) {
    std::free(buffer);
    return NERR_Success;
}

static WORD HostArchitecture() {
    // Tests of 32-bit systems: "x86" or "amd64".
    if (const char* arch = std::getenv("WIN32_STANDIN_ARCH")) {
        if (std::strcmp(arch, "x86") == 0) return PROCESSOR_ARCHITECTURE_INTEL;
        if (std::strcmp(arch, "amd64") == 0) return PROCESSOR_ARCHITECTURE_AMD64;
    }
    // Reached when the variable is unset or holds some other word.
    utsname name{};
    if (uname(&name) != 0) return PROCESSOR_ARCHITECTURE_INTEL;
    if (std::strcmp(name.machine, "x86_64") == 0) return PROCESSOR_ARCHITECTURE_AMD64;
    // 64-bit code of either kind counts as AMD64, the architecture 64-bit checks look for.
    if (std::strcmp(name.machine, "aarch64") == 0) return PROCESSOR_ARCHITECTURE_AMD64;
    return PROCESSOR_ARCHITECTURE_INTEL;
}

static void FillSystemInfo(LPSYSTEM_INFO info, WORD architecture) {
    // Clearing comes first, so fields not set below read as zero.
    std::memset(info, 0, sizeof(*info));
    info->wProcessorArchitecture = architecture;
    info->dwPageSize = 4096;
    info->dwNumberOfProcessors = 1;
    info->dwAllocationGranularity = 65536;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) {
    if (info) FillSystemInfo(info, HostArchitecture());
}

// A 32-bit process sees an x86 machine through the ordinary call.
void GetSystemInfo(LPSYSTEM_INFO info) {
    if (info) FillSystemInfo(info, PROCESSOR_ARCHITECTURE_INTEL);
}
