/*
 * Finds where the product was or should be installed, decides whether this is a first
 * installation, and checks a chosen folder before the installer starts. The defaults come from the
 * registered uninstall entry or the Program Files folder, and the browse dialog can replace them.
 * CheckBeforeInstall then tests the system, the typed text, the resolved place, write access and
 * free space, in that order, and stops at the first refusal. The write test really creates folders
 * and a file, then removes them.
 */
#include "setup/InstallLocation.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "install/FolderHelpers.h"
#include "install/UninstallEntry.h"
#include "install/InstallerCommandLine.h"
#include "install/JFile.h"
#include "install/ShellLaunch.h"
#include "setup/CanonicalInstallPath.h"
#include "sysinfo/WindowsVersion.h"

#include <cerrno>
#include <cwchar>
#include <limits>
#include <vector>

namespace {

const char kRefusedLog[] = "OnBtnInstall(MySkinMessagxBox)";

// Returns an empty string when the system cannot name the folder.
std::wstring KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// True for files as well as folders; a path whose attributes cannot be read counts as missing.
bool Exists(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const std::wstring& path) {
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names in a folder without "." and "..", at most `limit` of them.
std::vector<std::wstring> FolderEntries(const std::wstring& folder, size_t limit) {
    std::vector<std::wstring> names;
    std::wstring pattern = AppendPath(folder, L"*.*");
    WIN32_FIND_DATAW data;
    HANDLE find = pattern.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (names.size() < limit && FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool HoldsExactly(const std::wstring& folder, const wchar_t* name) {
    // Two names are enough to tell "exactly one" from "more", so a large folder is not read to its
    // end. The comparison is case-sensitive.
    std::vector<std::wstring> names = FolderEntries(folder, 2);
    return names.size() == 1 && names[0] == name;
}

// Root and name with one separator; the name alone when the root is empty.
std::wstring JoinNames(const std::string& root, const std::string& name) {
    if (root.empty()) return AnsiToWide(name);
    return AnsiToWide(root) + platform::kPathSeparator + AnsiToWide(name);
}

uint64_t ToUnsigned(double value) {
    // Converting a double outside the target's range is undefined in C++, so both ends are cut off
    // first. The negated test also catches NaN, which a plain "value <= 0" would let through.
    if (!(value > 0)) return 0;
    // As a double this constant is 2^64, the first value that no longer fits.
    if (value >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool IsNetworkPath(const std::wstring& path) { return CanonicalInstallPath::IsNetworkPath(path); }

bool IsAbsolute(const std::wstring& path) {
    if (IsNetworkPath(path)) return true;
    if (platform::kPathSeparator == L'/') return !path.empty() && path[0] == L'/';
    // "C:\Apps" passes; "C:Apps" and "C:" do not, because they depend on the drive's current
    // folder.
    return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' &&
           (path[2] == L'\\' || path[2] == L'/');
}

// The folders of `path` (its prefixes up to a separator, and itself) that do not exist,
// outermost first.
std::vector<std::wstring> MissingFolders(const std::wstring& path) {
    std::vector<std::wstring> missing;
    // For "C:\A\B" the prefixes tested are "C:", "C:\A" and "C:\A\B". Running up to path.size()
    // includes the path itself.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != platform::kPathSeparator) continue;
        // Skips the empty name after a doubled or trailing separator, so "C:\A\" does not list the
        // same folder twice.
        if (path[i - 1] == platform::kPathSeparator) continue;
        std::wstring prefix = path.substr(0, i);
        if (!Exists(prefix)) missing.push_back(prefix);
    }
    return missing;
}

// Removing a folder that holds anything fails, and so keeps it and its parents.
void RemoveFoldersLeftEmpty(const std::vector<std::wstring>& made) {
    // Goes backwards because `made` is outermost first and a parent can be removed only after its
    // child.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (!RemoveDirectoryW(it->c_str())) break;
    }
}

// NoRights is kept apart from Impossible because CanMakeAndWrite lets it pass when the setup is
// not elevated.
enum class FolderAccess { Writable, NoRights, Impossible };

struct FolderProbe {
    FolderAccess access = FolderAccess::Writable;
    unsigned long error = 0;  // the system's error code, or the C run-time's for the file
};

// The offline installer makes the folder and writes files into it: make the missing
// folders and a file inside the same way. Everything made here is removed again.
FolderProbe ProbeFolder(const std::wstring& path) {
    FolderProbe probe;
    std::vector<std::wstring> made;
    for (const std::wstring& folder : MissingFolders(path)) {
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            // Read before any other call can overwrite the thread's error code.
            const DWORD error = GetLastError();
            probe.access =
                error == ERROR_ACCESS_DENIED ? FolderAccess::NoRights : FolderAccess::Impossible;
            probe.error = error;
            // Leaves the loop, not the function, so the folders already made are still removed at
            // the end.
            break;
        }
        made.push_back(folder);
    }
    if (probe.access == FolderAccess::Writable) {
        wchar_t name[32];
        // The process id keeps two setups running at once from using the same probe file: id 4660
        // gives "~cv00001234.tmp".
        std::swprintf(name, 32, L"~cv%08lx.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
        const std::wstring file = AppendPath(path, name);
        JFile writer;
        // An empty result from AppendPath is reported as a path that is too long.
        if (file.empty()) {
            probe.access = FolderAccess::Impossible;
            probe.error = ERROR_FILENAME_EXCED_RANGE;
        } else if (writer.Open(file, JFile::kWrite | JFile::kBinary)) {
            writer.Close();
            DeleteFileW(file.c_str());
        } else {
            const int error = writer.LastError();
            probe.access = error == EACCES || error == EPERM ? FolderAccess::NoRights
                                                             : FolderAccess::Impossible;
            probe.error = static_cast<unsigned long>(error);
        }
    }
    // Has to follow the deletion of the probe file, since a folder that still holds it cannot be
    // removed. Folders that existed before are not in `made` and stay.
    RemoveFoldersLeftEmpty(made);
    return probe;
}

int CALLBACK SelectInitialFolder(HWND hwnd, UINT message, LPARAM, LPARAM data) {
    // The selection can be set once the dialog reports that it is initialised. TRUE tells it that
    // `data` points to path text and not to an item list.
    if (message == BFFM_INITIALIZED && data != 0)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

InstallLocation::InstallLocation(const IProductConfig& config, bool x64Mode,
                                 const SetupHeader& header)
    : config(config), x64Mode(x64Mode), header(header) {}

std::string InstallLocation::OldVersionKeyName() const {
    return GetUninstallKeyName(config.GetUninstallKeyName(), header.DisplayName(), x64Mode);
}

std::wstring InstallLocation::InstallFolderName() const {
    return JoinNames(config.GetRootName(), config.GetKeyName());
}

// Uses the configured folder name, where InstallFolderName uses the key name. This path is looked
// up below the application data and documents folders, the other is placed below Program Files.
std::wstring InstallLocation::ProductFolderPath() const {
    return JoinNames(config.GetRootName(), config.GetFolderName());
}

std::string InstallLocation::FindOldInstallPath() const {
    std::string location;
    // An entry without a location is treated like no entry, so callers need to test only for an
    // empty string.
    if (!GetInstallLocation(OldVersionKeyName(), location) || location.empty()) {
        WriteLog("Don't find install path for old version.\n");
        return {};
    }
    WriteLog("Find install path: (%s)\n", location.c_str());
    return location;
}

std::wstring InstallLocation::GetDefaultInstallPath() const {
    std::wstring base;
    if (x64Mode && Is64BitSystem()) {
        wchar_t value[MAX_PATH] = {};
        // A 32-bit process is given the x86 folder for CSIDL_PROGRAM_FILES, so the 64-bit one is
        // read from this variable. A length of 0 means it is not set, MAX_PATH or more that it did
        // not fit; both fall back to the known folder.
        DWORD length = GetEnvironmentVariableW(L"ProgramW6432", value, MAX_PATH);
        if (length > 0 && length < MAX_PATH) base = value;
    }
    if (base.empty()) base = KnownFolder(CSIDL_PROGRAM_FILES);
    return AppendPath(base, InstallFolderName());
}

std::wstring InstallLocation::InitialInstallPath() const {
    // An earlier location wins over the default, so an update goes to the same place. It is
    // offered even if that folder no longer exists.
    std::string old = FindOldInstallPath();
    return old.empty() ? GetDefaultInstallPath() : Utf8ToWide(old);
}

// The strongest trace decides: a registered location or a filled application data folder gives 2,
// then a documents folder gives 1, otherwise 0. InstallTypeText turns these numbers into words.
int InstallLocation::GetInstallType() const {
    const std::string product = config.GetProductName();
    std::string location;
    GetInstallLocation(product + " (x64)", location);
    // The call's result is not needed, as `location` stays empty when nothing was found; the plain
    // name is tried only then.
    if (location.empty()) GetInstallLocation(product, location);

    const std::wstring appData = AppendPath(KnownFolder(CSIDL_APPDATA), ProductFolderPath());
    // One entry is enough to count the folder as used; an empty one does not count.
    const bool appDataUsed = FolderExists(appData) && !FolderEntries(appData, 1).empty();
    if (!location.empty() || appDataUsed) return 2;

    // The setup's own log alone does not count as an earlier installation.
    const std::wstring documents = AppendPath(KnownFolder(CSIDL_PERSONAL), ProductFolderPath());
    // Both levels must match: the product folder holds nothing but "Log", and that nothing but
    // "install.log". One more file in either makes the type 1.
    const bool onlyOwnLog = HoldsExactly(documents, L"Log") &&
                            HoldsExactly(AppendPath(documents, L"Log"), L"install.log");
    const bool documentsUsed = FolderExists(documents) && !onlyOwnLog;
    return documentsUsed ? 1 : 0;
}

const char* InstallLocation::InstallTypeText(int type) {
    switch (type) {
        case 0:
            return "new";
        case 1:
            return "reinstall";
        case 2:
            return "overwrite";
        default:
            return "unknown";
    }
}

// Stricter than GetInstallType about application data: here the mere existence of the folder, even
// empty, rules out a new installation.
bool InstallLocation::IsNewInstallEx(const std::wstring& installPath) const {
    const bool hasUninstaller = Exists(AppendPath(installPath, L"uninstall.exe"));
    WriteLog("Begin IsNewInstall : bHasOldVersion (%d)\n", hasUninstaller ? 1 : 0);
    bool old = hasUninstaller;
    if (!old) {
        std::string oldPath = FindOldInstallPath();
        // A registered path counts only while it still exists, so a stale entry does not turn a
        // first installation into an update.
        old = !oldPath.empty() && Exists(Utf8ToWide(oldPath));
    }
    if (old) {
        WriteLog("IsNewInstall : bHasOldVersion(%d).\n", hasUninstaller ? 1 : 0);
        return false;
    }
    if (FolderExists(AppendPath(KnownFolder(CSIDL_APPDATA), ProductFolderPath()))) {
        WriteLog("IsNewInstall : appdata folder\n");
        return false;
    }
    return true;
}

bool InstallLocation::CheckOldUninstallEntry() const {
    const std::string name = config.GetOldUninstallName();
    if (name.empty()) return false;
    // The entry's name may carry the x64 mark with or without a space, so all three spellings are
    // tried. `location` is declared inside the loop to start empty for each.
    for (const char* suffix : {"", "(x64)", " (x64)"}) {
        std::string location;
        GetInstallLocation(name + suffix, location);
        if (!location.empty()) return true;
    }
    return false;
}

bool InstallLocation::IsSystemSupported(DWORD supportedSystems) {
    // Windows XP and Vista are never supported, whatever the configuration says.
    if (!IsWin7OrLater()) return false;
    unsigned major = 0, minor = 0, build = 0;
    GetOsVersion(major, minor, build);
    // The configuration holds a mask of allowed systems; a version whose bits are not in it is
    // refused.
    return (SystemBit(major, minor, build) & supportedSystems) != 0;
}

DWORD InstallLocation::SystemBit(DWORD major, DWORD minor, DWORD build) {
    return static_cast<DWORD>(VersionClassOf(major, minor, build));
}

uint64_t InstallLocation::RequiredMegabytes(uint64_t packageSize, const std::wstring& path) {
    // Unpacking needs the package's expanded size and a tenth more.
    uint64_t bytes = ToUnsigned(static_cast<double>(packageSize) / 0.30000000000000004);
    bytes = ToUnsigned(static_cast<double>(bytes) * 1.1);
    // The downloaded package itself sits on the system drive as well.
    if (path.find(L"C:\\") != std::wstring::npos) {
        // Tests for overflow before adding, so a huge size stays at the maximum and does not wrap
        // to a small requirement.
        bytes = bytes > std::numeric_limits<uint64_t>::max() - packageSize
                    ? std::numeric_limits<uint64_t>::max()
                    : bytes + packageSize;
    }
    uint64_t kilobytes = ToUnsigned(static_cast<double>(bytes) / 1024);
    return ToUnsigned(static_cast<double>(kilobytes) / 1024);
}

// Returns 0 for an empty path, a network path or a failed query, and CheckBeforeInstall then ends
// in NoSpace because 0 is never greater than the requirement.
uint64_t InstallLocation::FreeMegabytes(const std::wstring& path) {
    if (path.empty() || IsNetworkPath(path)) return 0;
    // Windows asks the drive's root; elsewhere the path's own file system.
    const std::wstring drive =
        platform::kPathSeparator == L'\\' ? path.substr(0, 1) + L":\\" : path;
    ULARGE_INTEGER totalFree = {};
    if (!GetDiskFreeSpaceExW(drive.c_str(), nullptr, nullptr, &totalFree)) return 0;
    return totalFree.QuadPart / 1024 / 1024;
}

std::wstring InstallLocation::ApplyBrowsedFolder(const std::wstring& chosen) const {
    const std::wstring keyName = AnsiToWide(header.KeyName());
    // With the key name "Key", "D:\Apps" becomes "D:\Apps\Key" while "D:\Key" stays as chosen. The
    // name is found anywhere in the path, so a folder below "D:\Key" is kept too.
    if (chosen.find(keyName) != std::wstring::npos) return chosen;
    std::wstring path = chosen;
    // A drive's top folder such as "D:\" already ends in a separator.
    if (!path.empty() && path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
    return path + keyName;
}

bool InstallLocation::BrowseForInstallPath(std::wstring& installPath, const std::wstring& title,
                                           HWND owner) const {
    WriteLog("OnBtnBrower() path = %s", WideToAnsi(installPath).c_str());
    // The browser can preselect only a folder that exists: the deepest one of the path.
    std::wstring start = installPath;
    const std::vector<std::wstring> missing = MissingFolders(installPath);
    if (!missing.empty()) {
        // The parent of the outermost missing folder exists: if "D:\Apps\New" is the first one
        // missing, the dialog starts at "D:\Apps". Without a separator npos + 1 wraps to 0 and
        // gives an empty text; a separator at 0 is kept as the root.
        const size_t cut = missing.front().find_last_of(L"\\/");
        start = cut == std::wstring::npos || cut == 0 ? missing.front().substr(0, cut + 1)
                                                      : missing.front().substr(0, cut);
    }

    BROWSEINFOW info = {};
    // Owned by the setup window, which takes no input until the choice is made.
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    // The new dialog style needs COM initialised on the calling thread.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = SelectInitialFolder;
    // The callback receives this pointer, so `start` must stay alive and unchanged until the
    // dialog returns.
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE idl = SHBrowseForFolderW(&info);
    const DWORD error = GetLastError();
    if (idl == nullptr) {
        WriteLog("OnBtnBrower()NULL == idl, error = %p",
                 reinterpret_cast<void*>(static_cast<uintptr_t>(error)));
        return false;
    }
    wchar_t chosen[MAX_PATH] = {};
    const BOOL haveText = SHGetPathFromIDListW(idl, chosen);
    // The caller owns the item list, so it is freed before the early return below.
    CoTaskMemFree(idl);
    if (!haveText || chosen[0] == 0) return false;
    // `installPath` changes only on this path; cancelling leaves the old text in place. The choice
    // is not checked here, that is left to CheckBeforeInstall.
    installPath = ApplyBrowsedFolder(chosen);
    return true;
}

// The order decides the answer: a text that is both relative and too long is reported as BadPath.
InstallLocation::CheckResult InstallLocation::CheckPathText(const std::wstring& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsForbiddenInPath(path, i)) return CheckResult::BadPath;
    }
    if (!IsAbsolute(path)) return CheckResult::BadPath;
    if (path.size() > kMaxInstallPathLength) return CheckResult::PathTooLong;
    return CheckResult::Passed;
}

InstallLocation::CheckResult InstallLocation::CheckPlace(const std::wstring& typedPath,
                                                         std::wstring& fullPath) {
    switch (CanonicalInstallPath::Resolve(typedPath, fullPath)) {
        case CanonicalInstallPath::Verdict::Passed:
            // The resolved path can differ from the typed one, in length too, so it has to pass
            // the same text rules again.
            return CheckPathText(fullPath);
        case CanonicalInstallPath::Verdict::ClimbsAboveRoot:
        case CanonicalInstallPath::Verdict::Unresolved:
            WriteLog("Install path refused: \"..\" above the root, or no full path.\n");
            return CheckResult::BadPath;
        case CanonicalInstallPath::Verdict::ProtectedFolder:
            WriteLog(
                "Install path refused: a system folder, a drive's top folder or a link to "
                "another place.\n");
            return CheckResult::ProtectedFolder;
        case CanonicalInstallPath::Verdict::NetworkFolder:
            WriteLog("Install path refused: a network folder.\n");
            return CheckResult::NetworkFolder;
    }
    // Reached by a verdict without a case above, which is thereby refused.
    return CheckResult::BadPath;
}

InstallLocation::CheckResult InstallLocation::CheckBeforeInstall(const std::wstring& typedPath,
                                                                 std::wstring& installPath,
                                                                 bool& pathChanged) const {
    pathChanged = false;
    if (x64Mode && !Is64BitSystem()) {
        WriteLog(kRefusedLog);
        return CheckResult::Needs64BitSystem;
    }
    if (!IsSystemSupported(static_cast<DWORD>(config.GetSupportedSystems()))) {
        WriteLog(kRefusedLog);
        return CheckResult::Unsupported;
    }
    // A refused text never becomes the install path: it would reach the installer's
    // elevated command line.
    const CheckResult pathResult = CheckPathText(typedPath);
    if (pathResult != CheckResult::Passed) {
        WriteLog(kRefusedLog);
        WriteLog("Install path refused: %s, %u characters.\n",
                 pathResult == CheckResult::PathTooLong ? "too long" : "not a folder path",
                 static_cast<unsigned>(typedPath.size()));
        return pathResult;
    }
    std::wstring fullPath;
    const CheckResult placeResult = CheckPlace(typedPath, fullPath);
    if (placeResult != CheckResult::Passed) {
        WriteLog(kRefusedLog);
        return placeResult;
    }
    const std::wstring previous = installPath;
    // From here the caller's variable holds the resolved path, even if the write or space check
    // refuses it. `pathChanged` becomes true only together with Passed.
    installPath = fullPath;
    if (!CanMakeAndWrite(installPath)) {
        WriteLog(kRefusedLog);
        return CheckResult::CannotWrite;
    }

    const uint64_t required = RequiredMegabytes(header.PackageSize(), installPath);
    const uint64_t free = FreeMegabytes(installPath);
    WriteLog("FreeSpace Info : %lld MB in %s .", static_cast<long long>(free), "");
    // Both numbers were rounded down, so the comparison must be strict: with 466.67 MB needed, 466
    // free is refused and 467 is enough. "Greater or equal" could accept a drive that is a
    // fraction short.
    if (free > required) {
        pathChanged = installPath != previous;
        return CheckResult::Passed;
    }
    return CheckResult::NoSpace;
}

bool InstallLocation::CanMakeAndWrite(const std::wstring& path) {
    // A network share's space cannot be asked for: the free-space check refuses it.
    if (IsNetworkPath(path)) return true;
    // Impossible is refused with or without elevation. NoRights is refused only for an
    // administrator, for whom the installer's elevation would change nothing.
    const FolderProbe probe = ProbeFolder(path);
    if (probe.access == FolderAccess::Writable) return true;
    // Without elevation the Program Files folders refuse every write; the installer runs
    // elevated and is the one to tell.
    if (probe.access == FolderAccess::NoRights && !IsUserAdmin()) {
        WriteLog(
            "Install path check: no write access without elevation (error %lu); the "
            "elevated installer will try.\n",
            probe.error);
        return true;
    }
    WriteLog("Install path refused: the folder cannot be created or written, error %lu.\n",
             probe.error);
    return false;
}
