// What the Windows peers' stand-ins write down for the journeys' checks: UTF-8 text files
// named by environment variables (Windows paths, inherited from the setup).
#pragma once

#include <string>

// The value of an environment variable; empty when unset.
std::wstring EnvironmentValue(const wchar_t* name);
std::string Utf8(const std::wstring& text);
// Writes bytes to a file, replacing it; false when it cannot.
bool WriteRecord(const std::wstring& path, const std::string& bytes);
