// Full path names and the Windows folder. A full path is the path made absolute against
// the current folder, with "." and ".." resolved by the text alone (as Windows does: a
// ".." at the root stays at the root) and repeated separators joined; links are not
// followed. The Windows folder is %windir%, else the system's own program folder.
#include "platform/base/WidePath.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring CurrentFolder() {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return L"/";
    return platform::FromUtf8(buffer.data());
}

std::wstring Resolve(const std::wstring& path) {
    const std::wstring absolute =
        !path.empty() && path[0] == L'/' ? path : CurrentFolder() + L"/" + path;
    std::vector<std::wstring> names;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t end = absolute.find(L'/', start);
        if (end == std::wstring::npos) end = absolute.size();
        const std::wstring name = absolute.substr(start, end - start);
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    std::wstring full;
    for (const std::wstring& name : names) full += L"/" + name;
    if (full.empty()) return L"/";
    // A path that ends with a separator keeps it, as on Windows.
    if (absolute.back() == L'/') full += L'/';
    return full;
}

// The Win32 rule for returning a text: its length on success, else the size needed.
DWORD CopyOut(const std::wstring& text, DWORD size, LPWSTR buffer) {
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::wstring full = Resolve(fileName);
    const DWORD result = CopyOut(full, bufferLength, buffer);
    if (filePart != nullptr) {
        *filePart = nullptr;
        const size_t slash = full.rfind(L'/');
        if (result == full.size() && slash + 1 < full.size()) *filePart = buffer + slash + 1;
    }
    return result;
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    const char* windir = std::getenv("windir");
    const std::wstring folder = platform::FromUtf8(windir != nullptr && *windir ? windir : "/usr");
    return CopyOut(folder, size, buffer);
}
