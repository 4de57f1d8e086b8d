/*
 * Finds the installed product's uninstall key under HKEY_LOCAL_MACHINE and reads single values
 * from it. GetUninstallKeyName builds the key name that the two readers append to a root path, so
 * the roots must end in a backslash.
 */
#include "install/UninstallEntry.h"

#include "app/AnsiText.h"
#include "install/CMyRegKey.h"

const char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kUninstallRootWow64[] =
    "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string GetUninstallKeyName(const std::string& uninstallKeyName, const std::string& productName,
                                bool x64Mode) {
    // An empty configured name with product "Demo" in 64-bit mode gives "Demo (x64)".
    std::string name = uninstallKeyName.empty() ? productName : uninstallKeyName;
    if (x64Mode) name += " (x64)";
    return name;
}

bool GetUninstallValue(const std::string& keyName, const std::string& valueName, DWORD& out) {
    CMyRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, false) != ERROR_SUCCESS)
        return false;
    // The read's own result isn't passed on, so a caller must preset `out` to recognise a missing
    // value.
    key.ReadDword(valueName, out);
    return true;
}

namespace {

// A folder's name may lie outside the ANSI code page: read wide, carried as UTF-8.
std::string ReadLocation(CMyRegKey& key) {
    std::wstring location;
    key.ReadWideString(L"InstallLocation", location);
    return WideToUtf8(location);
}

}  // namespace

bool GetInstallLocation(const std::string& keyName, std::string& out) {
    CMyRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, false) == ERROR_SUCCESS) {
        out = ReadLocation(key);
        // Once this key opens it settles the answer: an empty location returns false without
        // trying the WOW6432Node key.
        return !out.empty();
    }
    CMyRegKey wow;
    if (wow.Open(HKEY_LOCAL_MACHINE, kUninstallRootWow64 + keyName, true) != ERROR_SUCCESS)
        return false;
    out = ReadLocation(wow);
    return true;
}
