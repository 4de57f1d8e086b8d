// Known folders from the XDG base and user directories.
#include "platform/base/WidePath.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Home() {
    std::string home = Env("HOME");
    return home.empty() ? "/root" : home;
}

std::string ConfigHome() {
    std::string dir = Env("XDG_CONFIG_HOME");
    // A relative path counts as unset, as the XDG base directory rules require. The empty test
    // must come first so that dir[0] is read only when there is a character.
    return dir.empty() || dir[0] != '/' ? Home() + "/.config" : dir;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs, else ~/Documents.
std::string UserDir(const std::string& key, const std::string& fallback) {
    std::ifstream in(ConfigHome() + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = key + "=\"";
    while (std::getline(in, line)) {
        // An empty line fails the prefix comparison, so back() is not reached on an empty string.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"') continue;
        // Drops the prefix and the closing quote: XDG_DOCUMENTS_DIR="$HOME/Papers" has 32
        // characters and a 19-character prefix, leaving the 12 of $HOME/Papers.
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        // A value that is still not absolute is passed over and the scan goes on, so the first
        // usable line wins, and the fallback applies when there is none.
        if (!value.empty() && value[0] == '/') return value;
    }
    return Home() + "/" + fallback;
}

std::string FolderPath(int folder) {
    // The mask strips flag bits before the choice: 0x8005, CSIDL_PERSONAL with CSIDL_FLAG_CREATE,
    // selects 0x05.
    switch (folder & 0xFF) {
        case CSIDL_PERSONAL:
            return UserDir("XDG_DOCUMENTS_DIR", "Documents");
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            return UserDir("XDG_DESKTOP_DIR", "Desktop");
        case CSIDL_APPDATA:
            return ConfigHome();
        case CSIDL_LOCAL_APPDATA: {
            std::string dir = Env("XDG_DATA_HOME");
            return dir.empty() || dir[0] != '/' ? Home() + "/.local/share" : dir;
        }
        case CSIDL_PROGRAM_FILES:
        case CSIDL_PROGRAM_FILESX86: {
            // Demos and tests install into a folder of their own.
            std::string dir = Env("WIN32_STANDIN_PROGRAM_FILES");
            return dir.empty() || dir[0] != '/' ? "/opt" : dir;
        }
        default:
            // The empty result marks an unsupported folder id, which SHGetFolderPathW turns into
            // E_INVALIDARG.
            return {};
    }
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
    if (path == nullptr) return E_INVALIDARG;
    std::string dir = FolderPath(folder);
    if (dir.empty()) return E_INVALIDARG;
    if (folder & CSIDL_FLAG_CREATE) {
        // Creates parents before children. The search starts at 1 to skip the root slash, so
        // /home/u/Docs makes /home, /home/u and finally the whole path, when npos lets substr take
        // everything. Parents that already exist make mkdir fail, which does not stop the walk.
        for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
            mkdir(dir.substr(0, slash).c_str(), 0755);
            if (slash == std::string::npos) break;
        }
    }
    std::wstring wide = platform::FromUtf8(dir);
    // MAX_PATH counts the terminator, so the longest path that fits is MAX_PATH - 1 characters.
    if (wide.size() >= MAX_PATH) return E_FAIL;
    wide.copy(path, wide.size());
    path[wide.size()] = 0;
    return S_OK;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    const char* value = name ? std::getenv(name) : nullptr;
    if (value == nullptr) {
        SetLastError(203);  // ERROR_ENVVAR_NOT_FOUND
        return 0;
    }
    std::string text = value;
    // The two results count differently: a short or null buffer yields the size needed with the
    // terminator, while a successful copy yields the length without it. For "abc", size 3 returns
    // 4 and writes nothing; size 4 copies and returns 3.
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    const char* value = name ? std::getenv(platform::ToUtf8(name).c_str()) : nullptr;
    if (value == nullptr) {
        SetLastError(203);
        return 0;
    }
    std::wstring text = platform::FromUtf8(value);
    // Sizes here are in wide characters, measured after conversion from UTF-8, with the same two
    // ways of counting as the narrow version.
    if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}
