// Stand-in for the product's offline installer. It takes the switches the online
// installer hands over, reports "pos:N" through the named progress channel over a few
// seconds, installs the demo product and an uninstaller into the install path, makes a
// desktop entry when asked and writes the product's uninstall entry.
//
// Settings for tests and the demo:
//   DEMO_INSTALLER_ARGS_FILE   the arguments received, each followed by a NUL byte
//   DEMO_INSTALLER_STEP_MS     time per tenth of the progress (default 300)
//   DEMO_INSTALLER_EXIT_CODE   fail with this exit code after the progress, installing nothing
//   DEMO_INSTALLER_EXIT_CODE_FILE  the same, read from this file at each run (absent: no
//                              failure), so that a test can let a later run succeed
//   DEMO_PRODUCT_FILE          the product executable to install (default: the built one)
#include "InstallerProgress.h"
#include "app/ProductConfig.h"
#include "install/CMyRegKey.h"
#include "install/FolderHelpers.h"
#include "install/UninstallEntry.h"
#include "platform/win32.h"
#include "sysinfo/WindowsVersion.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// What the command line asked for. An empty string means that the switch was not given: without
// progressName no progress is reported, and without installPath Install fails.
struct Switches {
    bool online = false;
    bool silent = false;
    bool desktop = false;
    std::string progressName;
    std::string installPath;
    std::string option;
    std::string source;
};

// On a match rest receives what follows the prefix, which may be empty; otherwise rest is left as
// it was.
bool StartsWith(const std::string& text, const char* prefix, std::string& rest) {
    size_t length = std::strlen(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    rest = text.substr(length);
    return true;
}

// One unknown argument rejects the whole command line, and main then exits with 2 before any
// progress or installation. When a switch is repeated, the last one wins.
bool ParseSwitches(int argc, char** argv, Switches& out) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], rest;
        if (arg == "/start_mode_online") {
            out.online = true;
        } else if (arg == "/very_silent") {
            out.silent = true;
        } else if (arg == "/desktop") {
            out.desktop = true;
        } else if (StartsWith(arg, "/output_progress:", rest)) {
            out.progressName = rest;
        } else if (StartsWith(arg, "/install_path", rest)) {
            // This prefix has no colon, unlike the others: "/install_path/opt/demo" gives
            // "/opt/demo", while a colon after the switch would become part of the path.
            out.installPath = rest;
        } else if (StartsWith(arg, "/option:", rest)) {
            out.option = rest;
        } else if (StartsWith(arg, "/source:", rest)) {
            out.source = rest;
        } else {
            std::fprintf(stderr, "demo-offline-installer: unknown argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// Called before parsing, so that rejected command lines are recorded too. The NUL after each
// argument keeps spaces and line breaks inside arguments unambiguous; the program name is left
// out.
void RecordArguments(int argc, char** argv) {
    const char* file = std::getenv("DEMO_INSTALLER_ARGS_FILE");
    if (file == nullptr || *file == 0) return;
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i < argc; ++i) out << argv[i] << '\0';
}

std::wstring Wide(const std::string& text) {
    std::wstring out(text.size() + 1, L'\0');
    // With -1 as the input length the result counts the closing NUL, which is then cut off: "abc"
    // has a buffer of 4, returns 4 and is resized to 3. A result of 0 means failure and gives an
    // empty string.
    int length =
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], static_cast<int>(out.size()));
    out.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return out;
}

std::string Narrow(const std::wstring& text) {
    // Leaves room for four bytes per wide character and the closing NUL.
    std::string out(text.size() * 4 + 1, '\0');
    int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0],
                                     static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);
    return out;
}

bool CopyFileBytes(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    // Closed before the state is returned, so that a write that fails only on the final flush
    // still counts as failure. An empty source fails as well, since inserting no characters sets
    // the stream's fail bit.
    out.close();
    chmod(to.c_str(), 0755);
    return static_cast<bool>(out);
}

bool WriteTextFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    out.close();
    chmod(path.c_str(), mode);
    return static_cast<bool>(out);
}

std::string Join(const std::string& folder, const std::string& name) {
    return Narrow(AppendPath(Wide(folder), Wide(name)));
}

// Elevated through pkexec or sudo, the shortcut belongs on the desktop of the user who
// asked for the elevation, and to that user.
void CreateDesktopEntry(const std::string& productName, const std::string& mainExe) {
    std::string folder;
    uid_t owner = geteuid();
    gid_t group = getegid();
    const char* invoker = std::getenv("PKEXEC_UID");
    if (invoker == nullptr || *invoker == 0) invoker = std::getenv("SUDO_UID");
    // The invoker's id counts only when the process runs as root, since another user could not
    // hand the file over anyway. If that user has no entry or no home directory, folder stays
    // empty and the running user's own desktop is taken below.
    if (geteuid() == 0 && invoker != nullptr && *invoker != 0) {
        passwd* user = getpwuid(static_cast<uid_t>(std::strtoul(invoker, nullptr, 10)));
        struct stat home {};
        if (user != nullptr && stat(user->pw_dir, &home) == 0 && S_ISDIR(home.st_mode)) {
            folder = std::string(user->pw_dir) + "/Desktop";
            owner = user->pw_uid;
            group = user->pw_gid;
        }
    }
    if (folder.empty()) {
        wchar_t desktop[MAX_PATH] = {0};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT,
                                    desktop))) {
            return;
        }
        folder = Narrow(desktop);
    }
    CreateDirectories(Wide(folder));
    const std::string path = Join(folder, productName + ".desktop");
    // The quotes around the executable keep a path with spaces together as one word.
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + productName + "\nExec=\"" + mainExe + "\"\n";
    if (WriteTextFile(path, entry, 0755) && owner != geteuid()) {
        if (chown(path.c_str(), owner, group) != 0)
            std::fprintf(stderr, "demo-offline-installer: cannot hand %s over\n", path.c_str());
    }
}

// The uninstall entry is written last, so a failure to create the folder, copy the product or
// write the uninstaller leaves no new entry behind.
bool Install(const Switches& switches) {
    auto config = GetProductConfig();
    if (switches.installPath.empty() || !CreateDirectories(Wide(switches.installPath))) {
        std::fprintf(stderr, "demo-offline-installer: cannot create \"%s\"\n",
                     switches.installPath.c_str());
        return false;
    }
    const char* productSetting = std::getenv("DEMO_PRODUCT_FILE");
    std::string product =
        productSetting != nullptr && *productSetting ? productSetting : DEMO_PRODUCT_PATH;
    // The same product file goes in under both names, so whichever one is chosen as mainExe below
    // exists.
    for (const std::string& exe : {config->GetMainExe(), config->GetMainExe64()}) {
        if (!CopyFileBytes(product, Join(switches.installPath, exe))) return false;
    }
    std::string quoted;  // the path inside single quotes of the shell
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: a'b becomes a'\''b.
    for (char c : switches.installPath)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The "--" ends the options of rm, so a path that begins with a dash is still taken as a path.
    // The script lies in the folder that it removes.
    std::string uninstaller =
        "#!/bin/sh\n# Removes the demo installation.\nrm -rf -- '" + quoted + "'\n";
    if (!WriteTextFile(Join(switches.installPath, "uninstall.exe"), uninstaller, 0755))
        return false;

    // Platform 16 selects the 64-bit executable on every system, 17 only on a 64-bit one, and
    // other values the plain one. The same choice goes into the name of the uninstall key.
    const bool x64 =
        config->GetPlatform() == 16 || (config->GetPlatform() == 17 && Is64BitSystem());
    const std::string mainExe =
        Join(switches.installPath, x64 ? config->GetMainExe64() : config->GetMainExe());
    if (switches.desktop) CreateDesktopEntry(config->GetProductName(), mainExe);
    CMyRegKey key;
    const std::string keyName =
        GetUninstallKeyName(config->GetUninstallKeyName(), config->GetProductName(), x64);
    if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, true) != ERROR_SUCCESS) {
        std::fprintf(stderr, "demo-offline-installer: cannot write the uninstall entry\n");
        return false;
    }
    key.WriteString("DisplayName", config->GetProductName());
    key.WriteString("InstallLocation", switches.installPath);
    key.WriteString("UninstallString", Join(switches.installPath, "uninstall.exe"));
    key.WriteDword("cfg_flag", switches.desktop ? 1u : 0u);
    return true;
}

// The variable wins when it holds a nonzero number. A value of 0 or one that is no number falls
// through to the file, so a variable of 0 and a file with 5 give 5. A missing or unreadable file
// gives 0, no failure.
int FailureExitCode() {
    const char* setting = std::getenv("DEMO_INSTALLER_EXIT_CODE");
    if (setting != nullptr && std::atoi(setting) != 0) return std::atoi(setting);
    const char* file = std::getenv("DEMO_INSTALLER_EXIT_CODE_FILE");
    if (file == nullptr || *file == 0) return 0;
    std::ifstream in(file);
    int code = 0;
    return in >> code ? code : 0;
}

}  // namespace

int main(int argc, char** argv) {
    RecordArguments(argc, argv);
    Switches switches;
    if (!ParseSwitches(argc, argv, switches)) return 2;

    const char* stepSetting = std::getenv("DEMO_INSTALLER_STEP_MS");
    const DWORD stepMs = stepSetting != nullptr ? static_cast<DWORD>(std::atoi(stepSetting)) : 300;
    InstallerProgress progress(Wide(switches.progressName));
    // Ten steps, from 0 to 900, take about 3 seconds at the default of 300 ms. The value 1000 is
    // held back until Install has succeeded, so a failed run never reports it.
    for (int tenths = 0; tenths <= 900; tenths += 100) {
        progress.Set(tenths);
        Sleep(stepMs);
    }
    const int failure = FailureExitCode();
    if (failure != 0) return failure;
    if (!Install(switches)) return 1;
    progress.Set(1000);
    // Leaves the final value in the channel for one more step before the process ends and its view
    // is unmapped.
    Sleep(stepMs);
    return 0;
}
