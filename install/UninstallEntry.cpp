#include "install/UninstallEntry.h"

#include "install/CMyRegKey.h"

const char kUninstallRoot[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kUninstallRootWow64[] =
    "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string GetUninstallKeyName(const std::string& uninstallKeyName, const std::string& productName,
                                bool x64Mode) {
    std::string name = uninstallKeyName.empty() ? productName : uninstallKeyName;
    if (x64Mode) name += " (x64)";
    return name;
}

bool GetUninstallValue(const std::string& keyName, const std::string& valueName, DWORD& out) {
    CMyRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, false) != ERROR_SUCCESS)
        return false;
    key.ReadDword(valueName, out);
    return true;
}

bool GetInstallLocation(const std::string& keyName, std::string& out) {
    CMyRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, false) == ERROR_SUCCESS) {
        std::string location;
        key.ReadString("InstallLocation", location);
        out = location;
        return !location.empty();
    }
    CMyRegKey wow;
    if (wow.Open(HKEY_LOCAL_MACHINE, kUninstallRootWow64 + keyName, true) != ERROR_SUCCESS)
        return false;
    std::string location;
    wow.ReadString("InstallLocation", location);
    out = location;
    return true;
}
