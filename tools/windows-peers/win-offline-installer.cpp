// Stand-in for the product's offline installer on Windows. It records its command line as
// it received it, reads the switches the online installer hands over, writes "pos:N" into
// the named shared memory of /output_progress: over a few seconds, and lays down the
// product (Clipvane64.exe) and its uninstall entry in the install path.
//
// Settings (environment, Windows paths):
//   DEMO_INSTALLER_ARGS_FILE  the arguments received, each followed by a NUL byte (UTF-8);
//                             the whole command line goes to the same name + ".cmdline"
//   DEMO_INSTALLER_STEP_MS    time per tenth of the progress (default 300)
//   DEMO_PRODUCT_FILE         the product executable to lay down
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "InstallerProgress.h"
#include "PeerRecord.h"

namespace {

struct Switches {
    std::wstring progressName;
    std::wstring installPath;
};

bool TakeSwitch(const std::wstring& arg, const wchar_t* prefix, std::wstring& value) {
    const size_t length = std::wcslen(prefix);
    if (arg.compare(0, length, prefix) != 0) return false;
    value = arg.substr(length);
    return true;
}

bool ParseSwitches(int argc, wchar_t** argv, Switches& out) {
    std::wstring ignored;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"/start_mode_online" || arg == L"/very_silent" || arg == L"/desktop") continue;
        if (TakeSwitch(arg, L"/output_progress:", out.progressName)) continue;
        if (TakeSwitch(arg, L"/install_path", out.installPath)) continue;
        if (TakeSwitch(arg, L"/option:", ignored) || TakeSwitch(arg, L"/source:", ignored))
            continue;
        std::fwprintf(stderr, L"win-offline-installer: unknown argument \"%ls\"\n", arg.c_str());
        return false;
    }
    return true;
}

void RecordArguments(int argc, wchar_t** argv) {
    const std::wstring file = EnvironmentValue(L"DEMO_INSTALLER_ARGS_FILE");
    if (file.empty()) return;
    std::string args;
    for (int i = 1; i < argc; ++i) args += Utf8(argv[i]) + '\0';
    WriteRecord(file, args);
    WriteRecord(file + L".cmdline", Utf8(GetCommandLineW()));
}

bool CreateFolders(const std::wstring& path) {
    if (path.empty()) return false;
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash < 3) return false;
    return CreateFolders(path.substr(0, slash)) &&
           (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

bool WriteUninstallEntry(const std::wstring& installPath, const std::wstring& mainExe) {
    HKEY key = nullptr;
    const wchar_t* name = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Clipvane";
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, name, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    auto set = [key](const wchar_t* value, const std::wstring& text) {
        RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    };
    set(L"DisplayName", L"Clipvane");
    set(L"InstallLocation", installPath);
    set(L"DisplayIcon", mainExe);
    RegCloseKey(key);
    return true;
}

bool Install(const Switches& switches) {
    if (!CreateFolders(switches.installPath)) {
        std::fwprintf(stderr, L"win-offline-installer: cannot create \"%ls\"\n",
                      switches.installPath.c_str());
        return false;
    }
    const std::wstring product = EnvironmentValue(L"DEMO_PRODUCT_FILE");
    std::wstring folder = switches.installPath;
    if (folder.back() != L'\\') folder += L'\\';
    const std::wstring mainExe = folder + L"Clipvane64.exe";
    if (!CopyFileW(product.c_str(), mainExe.c_str(), FALSE)) {
        std::fwprintf(stderr, L"win-offline-installer: cannot lay down \"%ls\" from \"%ls\"\n",
                      mainExe.c_str(), product.c_str());
        return false;
    }
    return WriteUninstallEntry(switches.installPath, mainExe);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    RecordArguments(argc, argv);
    Switches switches;
    if (!ParseSwitches(argc, argv, switches)) return 2;
    const std::wstring stepSetting = EnvironmentValue(L"DEMO_INSTALLER_STEP_MS");
    const DWORD stepMs = stepSetting.empty()
                             ? 300
                             : static_cast<DWORD>(std::wcstoul(stepSetting.c_str(), nullptr, 10));
    InstallerProgress progress(switches.progressName);
    for (int tenths = 0; tenths <= 900; tenths += 100) {
        progress.Set(tenths);
        Sleep(stepMs);
    }
    if (!Install(switches)) return 1;
    progress.Set(1000);
    Sleep(stepMs);
    return 0;
}
