/*
 * Joins the Documents folder, the product's folder path and fixed names into the log's location;
 * asking for the path also creates the folders. If Documents cannot be found, both functions
 * return an empty string.
 */
#include "app/InstallLogPath.h"

#include "app/ProductConfig.h"
#include "install/FolderHelpers.h"
#include "platform/win32.h"

std::wstring InstallLogFolder() {
    wchar_t documents[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
        return L"";
    std::wstring folder = AppendPath(AppendPath(documents, GetProductFolderPathW()), L"Log");
    if (!folder.empty()) CreateDirectories(folder);
    return folder;
}

std::wstring InstallLogPath() {
    std::wstring folder = InstallLogFolder();
    return folder.empty() ? L"" : AppendPath(folder, L"install.log");
}
