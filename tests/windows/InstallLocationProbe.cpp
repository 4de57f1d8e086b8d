// An earlier installation in a folder named outside the ANSI code page, as its uninstall
// entry records it: the folder is read back whole, under both of the entry's keys. Read
// through the ANSI code page, its letters would become "?" and name no folder. Prints what
// it found; exit 0 when all holds.
#include "app/AnsiText.h"
#include "install/UninstallEntry.h"
#include "platform/win32.h"
#include "tests/windows/ProbeCheck.h"

#include <cstdio>
#include <string>

namespace {

const char kEntry[] = "Clipvane probe entry";

bool WriteEntry(const std::string& root, const std::wstring& location) {
    const std::wstring key = Utf8ToWide(root + kEntry);
    HKEY entry = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &entry, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(entry, L"InstallLocation", 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(location.c_str()),
                                       static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(entry);
    return status == ERROR_SUCCESS;
}

void DeleteEntry(const std::string& root) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, Utf8ToWide(root + kEntry).c_str());
}

}  // namespace

int wmain() {
    const std::wstring location =
        L"C:\\Program Files\\\u041a\u043b\u0438\u043f\u0432\u0435\u0439\u043d \u89c6\u9891";
    std::printf("ANSI code page %u; the folder's name there: %s\n", GetACP(),
                WideToAnsi(location).c_str());
    for (const std::string root : {std::string(kUninstallRoot), std::string(kUninstallRootWow64)}) {
        DeleteEntry(kUninstallRoot);
        DeleteEntry(kUninstallRootWow64);
        Check(WriteEntry(root, location), "the entry is written");
        std::string read;
        const bool found = GetInstallLocation(kEntry, read);
        std::printf("read under %s: %s\n", root.c_str(), read.c_str());
        Check(found && Utf8ToWide(read) == location, "the folder is read back whole");
    }
    DeleteEntry(kUninstallRoot);
    DeleteEntry(kUninstallRootWow64);
    return Verdict();
}
