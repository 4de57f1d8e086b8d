// Wide-to-narrow path conversion shared by the stand-in's file calls.
#pragma once

#include "platform/win32.h"

#include <string>

namespace platform {

std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// Maps errno to the nearest system error code.
DWORD ErrorFromErrno(int error);

}  // namespace platform
