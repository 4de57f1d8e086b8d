// Where the product goes and whether this machine may receive it: the initial install
// path, the folder browser, the checks before an installation starts and the tests
// for an earlier installation. The setup controller owns the message boxes and the
// path edit box; this class only decides.
#pragma once

#include "app/IProductConfig.h"
#include "app/SetupHeader.h"
#include "platform/win32.h"

#include <cstdint>
#include <string>

class InstallLocation {
public:
    // Language-table entries of the messages for a refused path.
    static constexpr int kBadPathEntry = 93;
    static constexpr int kPathTooLongEntry = 94;
    static constexpr int kCannotWriteEntry = 96;
    static constexpr int kProtectedFolderEntry = 98;
    static constexpr int kNetworkFolderEntry = 99;
    // Entries of the other refusals.
    static constexpr int kUnsupportedEntry = 33;
    static constexpr int kNoSpaceEntry = 35;
    static constexpr int kNeeds64BitSystemEntry = 36;
    // Longest install path accepted. The offline installer creates the folder and its
    // files inside it (folder creation stops at MAX_PATH - 12), and the hand-off to it
    // refuses a folder of MAX_PATH - 20 characters or more: refusing the same paths here
    // tells the user before anything is downloaded.
    static constexpr size_t kMaxInstallPathLength = MAX_PATH - 21;

    enum class CheckResult {
        Passed,
        Needs64BitSystem,
        Unsupported,
        BadPath,
        PathTooLong,
        CannotWrite,
        ProtectedFolder,
        NetworkFolder,
        NoSpace
    };

    // `config` and `header` must outlive the object.
    InstallLocation(const IProductConfig& config, bool x64Mode, const SetupHeader& header);

    // The installation folder recorded for an earlier version, as UTF-8; empty when none.
    std::string FindOldInstallPath() const;
    // The Program Files folder of the product's bitness joined with the installation
    // folder name. Creates nothing.
    std::wstring GetDefaultInstallPath() const;
    // The earlier version's folder (whether or not it still exists), else the default.
    std::wstring InitialInstallPath() const;

    // 0 new, 1 reinstall, 2 overwrite.
    int GetInstallType() const;
    static const char* InstallTypeText(int type);
    // True for a new installation: no uninstall.exe in the path, no earlier version's
    // folder, no application-data folder of the product.
    bool IsNewInstallEx(const std::wstring& installPath) const;
    // An older product's uninstall entry names a folder.
    bool CheckOldUninstallEntry() const;

    // False before Windows 7, else whether the system's bit is in `supportedSystems`.
    static bool IsSystemSupported(DWORD supportedSystems);
    static DWORD SystemBit(DWORD major, DWORD minor, DWORD build);

    static uint64_t RequiredMegabytes(uint64_t packageSize, const std::wstring& path);
    // Free space of the drive holding `path`; 0 when it cannot be queried.
    static uint64_t FreeMegabytes(const std::wstring& path);

    // The folder chosen in the browser, with the key name appended unless it already
    // holds it. Never cut: a result too long is refused by CheckBeforeInstall.
    std::wstring ApplyBrowsedFolder(const std::wstring& chosen) const;
    // Shows the folder browser preselecting `installPath`; true and `installPath`
    // updated when the user chose a folder. Folders made only so that the browser can
    // show the path are removed again when they stayed empty.
    bool BrowseForInstallPath(std::wstring& installPath, const std::wstring& title,
                              HWND owner = nullptr) const;

    // The checks run when the installation is started. `typedPath` is the edit box's
    // text; resolved as the system resolves it ("." and ".." gone), it becomes
    // `installPath` unless it is refused as a path: a ".." above the root, a drive's top
    // folder, the Windows folder or a folder in it, a link, a network folder. `pathChanged` is
    // set when the check passed with a path different from the previous `installPath`.
    CheckResult CheckBeforeInstall(const std::wstring& typedPath, std::wstring& installPath,
                                   bool& pathChanged) const;
    // Passed, BadPath or PathTooLong for a typed path.
    static CheckResult CheckPathText(const std::wstring& path);
    // Resolves a path that passed CheckPathText into `fullPath`; Passed, BadPath,
    // PathTooLong, ProtectedFolder or NetworkFolder.
    static CheckResult CheckPlace(const std::wstring& typedPath, std::wstring& fullPath);
    // Whether the folder (and its missing parents) can be made and written into; leaves
    // nothing behind. A folder refused only for want of rights passes when the setup is
    // not elevated, since the installer runs elevated.
    static bool CanMakeAndWrite(const std::wstring& path);

private:
    std::wstring InstallFolderName() const;
    std::wstring ProductFolderPath() const;
    std::string OldVersionKeyName() const;

    const IProductConfig& config;
    const bool x64Mode;
    const SetupHeader& header;
};
