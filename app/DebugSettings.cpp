/*
 * Locates an INI file in the user's Documents folder and reads integers from it afresh on each
 * call; a missing folder, file or key all give 0.
 */
#include "app/DebugSettings.h"

#include "platform/win32.h"

std::wstring DebugSettingsPath() {
    WCHAR documents[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) {
        return {};
    }
    std::wstring path = documents;
    // A drive root already ends in a separator, so one is added only where it is absent.
    if (!path.empty() && path.back() != platform::kPathSeparator) path += platform::kPathSeparator;
    return path + L"QelDebugConfig.ini";
}

int ReadDebugSetting(const wchar_t* key) {
    std::wstring path = DebugSettingsPath();
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return static_cast<int>(GetPrivateProfileIntW(L"root", key, 0, path.c_str()));
}
