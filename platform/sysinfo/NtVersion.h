// The kernel's own version numbers, found through GetProcAddress("ntdll", ...).
#pragma once

#include "platform/win32.h"

namespace platform {

void WINAPI RtlGetNtVersionNumbers(DWORD* major, DWORD* minor, DWORD* build);

// The host's Windows version: 10.0.19045 unless WIN32_STANDIN_WINVER gives
// "major.minor.build".
struct HostVersion {
    DWORD major;
    DWORD minor;
    DWORD build;
};
HostVersion GetHostVersion();

}  // namespace platform
