// The installed product's entry in the system's list of installed programs, written by
// the offline installer and only read here, through the 32-bit registry view.
#pragma once

#include "platform/win32.h"

#include <string>

extern const char kUninstallRoot[];       // "SOFTWARE\\Microsoft\\...\\Uninstall\\"
extern const char kUninstallRootWow64[];  // the same under Software\\WOW6432Node

// The configuration's uninstall key name, or the product name when that is empty,
// followed by " (x64)" for the 64-bit product.
std::string GetUninstallKeyName(const std::string& uninstallKeyName, const std::string& productName,
                                bool x64Mode);

// True when the entry's key exists; `out` changes only when the value was read.
bool GetUninstallValue(const std::string& keyName, const std::string& valueName, DWORD& out);

// The entry's InstallLocation, as UTF-8: true when the first key has a non-empty text; when that
// key does not exist, true whenever the WOW6432Node key could be opened or created,
// even with an empty text.
bool GetInstallLocation(const std::string& keyName, std::string& out);
