/*
 * Joins paths and makes or removes folder trees through the wide system calls.
 * CreateParentDirectories cuts off the last component and hands the rest to CreateDirectories,
 * which works from the outermost prefix inward.
 */
#include "install/FolderHelpers.h"

#include "platform/win32.h"

namespace {

bool IsSeparator(wchar_t c) { return c == platform::kPathSeparator; }

bool FolderExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeFolder(const std::wstring& path) {
    if (path.empty() || FolderExists(path)) return true;
    // Another process may make the folder between the check above and this call, so
    // ERROR_ALREADY_EXISTS counts as success.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

std::wstring AppendPath(const std::wstring& folder, const std::wstring& name) {
    size_t skip = 0;
    while (skip < name.size() && IsSeparator(name[skip])) ++skip;
    std::wstring result = folder;
    // With a backslash as separator, "C:\a" and "\b" give "C:\a\b". An empty name adds no
    // separator, so the folder comes back unchanged.
    if (!result.empty() && !IsSeparator(result.back()) && skip < name.size()) result += platform::kPathSeparator;
    result.append(name, skip, std::wstring::npos);
    if (result.size() >= MAX_PATH) return {};
    return result;
}

bool CreateDirectories(const std::wstring& path) {
    if (path.empty() || path.size() > MAX_PATH) return false;
    for (size_t i = 1; i < path.size(); ++i) {
        // For "C:\a\b" the loop handles "C:" and "C:\a", and the line after it the whole path. The
        // second of two adjacent separators is skipped, as its prefix has just been handled.
        if (IsSeparator(path[i]) && !IsSeparator(path[i - 1]) && !MakeFolder(path.substr(0, i))) return false;
    }
    if (!IsSeparator(path.back()) && !MakeFolder(path)) return false;
    return true;
}

bool CreateParentDirectories(const std::wstring& filePath) {
    size_t last = filePath.find_last_of(platform::kPathSeparator);
    if (last == std::wstring::npos || last == 0) return true;
    return CreateDirectories(filePath.substr(0, last));
}

bool DeleteFolderTree(const std::wstring& folder) {
    std::wstring base = folder;
    if (base.empty() || !IsSeparator(base.back())) base += platform::kPathSeparator;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + L"*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = base + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DeleteFolderTree(path);
        } else {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(find, &data));
    // The search must be closed before the removal, since an open search handle can keep the
    // folder from going away.
    FindClose(find);
    RemoveDirectoryW(base.substr(0, base.size() - 1).c_str());
    return true;
}
