// The one header the system's code includes for the platform. On Windows it is the
// real SDK; elsewhere it declares the stand-in's subset under the same names, with
// the documented values, so that the same code compiles against either.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <lm.h>
#include <sddl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <commctrl.h>
#else
#include "platform/base/BaseApi.h"
#include "platform/shell/ShellApi.h"
#include "platform/registry/RegistryApi.h"
#include "platform/sysinfo/SysInfoApi.h"
#include "platform/net/NetApi.h"
#include "platform/net/WinsockApi.h"
#include "platform/net/IcmpApi.h"
#include "platform/resource/ResourceApi.h"
#if __has_include("platform/gdi/GdiApi.h")
#include "platform/gdi/GdiApi.h"
#endif
#if __has_include("platform/window/WindowApi.h")
#include "platform/window/WindowApi.h"
#endif
#if __has_include("platform/process/ProcessApi.h")
#include "platform/process/ProcessApi.h"
#endif
#endif

// The folder separator of the system's paths, written where Windows writes a backslash.
namespace platform {
#ifdef _WIN32
constexpr wchar_t kPathSeparator = L'\\';
constexpr char kPathSeparatorA = '\\';
#else
constexpr wchar_t kPathSeparator = L'/';
constexpr char kPathSeparatorA = '/';
#endif
}  // namespace platform
