/*
 * Turns a typed install path into the system's absolute form and refuses the places an
 * installation must not go. Resolve runs the checks in order, first on the typed text and then on
 * the resolved path, because resolving removes the ".." parts that ClimbsAboveRoot counts. The
 * helpers share no state, but all rely on one root length: three characters with drive letters,
 * one without.
 */
#include "setup/CanonicalInstallPath.h"

#include "platform/win32.h"

#include <cwctype>
#include <vector>

namespace {

constexpr bool kDriveLetters = platform::kPathSeparator == L'\\';

bool IsSeparator(wchar_t c) { return c == platform::kPathSeparator || c == L'/'; }

// "X:\" on Windows, "/" elsewhere.
size_t RootLength(const std::wstring& path) { return kDriveLetters ? 3 : 1; }

// The root keeps its separator: "C:\a\\" becomes "C:\a", but "C:\" stays whole, since "C:" alone
// would mean the current folder on that drive.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > RootLength(path) && IsSeparator(path.back())) path.pop_back();
    return path;
}

std::wstring FullPathName(const std::wstring& path) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()),
                                              buffer.data(), nullptr);
        if (length == 0) return std::wstring();
        // On success the length leaves out the closing null, so it is below the buffer size. A
        // buffer that is too small yields the size needed, null included, which the second attempt
        // uses.
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length);
    }
    return std::wstring();
}

// Windows compares folder names without regard to case.
std::wstring Folded(std::wstring path) {
    if (kDriveLetters) {
        for (wchar_t& c : path) c = static_cast<wchar_t>(std::towlower(c));
    }
    return path;
}

}  // namespace

bool CanonicalInstallPath::IsNetworkPath(const std::wstring& path) {
    return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

bool CanonicalInstallPath::ClimbsAboveRoot(const std::wstring& path) {
    int depth = 0;
    // Depth counts the folders below the root: for C:\a\..\..\b it goes 1, 0, -1, and the last
    // step answers true. Empty names and "." leave it unchanged.
    size_t start = RootLength(path);
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::wstring name = path.substr(start, end - start);
        if (name == L"..") {
            if (--depth < 0) return true;
        } else if (!name.empty() && name != L".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

bool CanonicalInstallPath::IsDriveRoot(const std::wstring& full) {
    return WithoutTrailingSeparators(full).size() <= RootLength(full);
}

bool CanonicalInstallPath::InWindowsFolder(const std::wstring& full) {
    wchar_t buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring windows = Folded(WithoutTrailingSeparators(FullPathName(buffer)));
    const std::wstring path = Folded(WithoutTrailingSeparators(full));
    if (windows.empty() || IsDriveRoot(windows)) return false;
    // The character after the prefix must be a separator, or C:\WindowsOld would count as inside
    // C:\Windows.
    return path == windows ||
           (path.size() > windows.size() && path.compare(0, windows.size(), windows) == 0 &&
            IsSeparator(path[windows.size()]));
}

bool CanonicalInstallPath::DeepestExistingIsLink(const std::wstring& full) {
    std::wstring folder = WithoutTrailingSeparators(full);
    for (;;) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (folder.size() <= RootLength(folder)) return false;
        size_t cut = folder.size() - 1;
        while (cut > 0 && !IsSeparator(folder[cut])) --cut;
        folder = WithoutTrailingSeparators(
            folder.substr(0, cut < RootLength(folder) ? RootLength(folder) : cut));
    }
}

CanonicalInstallPath::Verdict CanonicalInstallPath::Resolve(const std::wstring& typed,
                                                            std::wstring& full) {
    if (IsNetworkPath(typed)) return Verdict::NetworkFolder;
    if (ClimbsAboveRoot(typed)) return Verdict::ClimbsAboveRoot;
    const std::wstring resolved = FullPathName(typed);
    if (resolved.empty()) return Verdict::Unresolved;
    // Tested again because //server/share passes the first test and starts with two backslashes
    // only once resolved.
    if (IsNetworkPath(resolved)) return Verdict::NetworkFolder;
    if (IsDriveRoot(resolved) || InWindowsFolder(resolved) || DeepestExistingIsLink(resolved))
        return Verdict::ProtectedFolder;
    full = resolved;
    return Verdict::Passed;
}
