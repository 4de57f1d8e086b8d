// The install path as the system resolves it, and the places that may never hold an
// installation: a folder reached by climbing above the root, a drive's top folder, the
// Windows folder or anything in it, a folder that is a link to another place (junction,
// symbolic link), and network folders.
#pragma once

#include <string>

class CanonicalInstallPath {
public:
    enum class Verdict { Passed, ClimbsAboveRoot, Unresolved, ProtectedFolder, NetworkFolder };

    // `typed` is absolute and holds no character a path cannot hold. On Passed, `full`
    // is the resolved path: "." and ".." gone, separators single.
    static Verdict Resolve(const std::wstring& typed, std::wstring& full);

    // Starts with two separators: a share on another machine (or a device name).
    static bool IsNetworkPath(const std::wstring& path);
    // A ".." that would climb above the path's root.
    static bool ClimbsAboveRoot(const std::wstring& path);
    static bool IsDriveRoot(const std::wstring& full);
    static bool InWindowsFolder(const std::wstring& full);
    // The deepest folder of `full` that exists is a reparse point (a link).
    static bool DeepestExistingIsLink(const std::wstring& full);
};
