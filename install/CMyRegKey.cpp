/*
 * Wraps one registry key handle. An open call stores the handle and the subkey name, the value
 * calls work through that handle, and Close or the destructor gives it back. Opening has to come
 * first and succeed, because the value calls pass the handle on without checking it.
 */
#include "install/CMyRegKey.h"

#include <cstring>
#include <cwchar>

CMyRegKey::~CMyRegKey() { Close(); }

LONG CMyRegKey::Open(HKEY root, const std::string& name, bool create) {
    // Reopening must not leak the key opened before.
    Close();
    subKey = name;
    if (create) {
        return RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &hkey, nullptr);
    }
    return RegOpenKeyA(root, subKey.c_str(), &hkey);
}

LONG CMyRegKey::OpenWithAccess(HKEY root, const std::string& name, REGSAM access) {
    Close();
    subKey = name;
    return RegOpenKeyExA(root, subKey.c_str(), 0, access, &hkey);
}

LONG CMyRegKey::Close() {
    if (hkey == nullptr) return ERROR_SUCCESS;
    LONG status = RegCloseKey(hkey);
    // Clearing the handle lets a second Close, such as the destructor's after an explicit one,
    // return ERROR_SUCCESS instead of closing the same handle twice.
    hkey = nullptr;
    return status;
}

LONG CMyRegKey::ReadDword(const std::string& name, DWORD& out) {
    // The value's type is not asked for. Data longer than four bytes fails with ERROR_MORE_DATA,
    // and the local copy keeps the caller's variable untouched then.
    DWORD value = 0;
    DWORD size = sizeof(value);
    LONG status = RegQueryValueExA(hkey, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(&value), &size);
    if (status == ERROR_SUCCESS) out = value;
    return status;
}

LONG CMyRegKey::ReadString(const std::string& name, std::string& out) {
    char buffer[kStringBufferSize] = {};
    DWORD size = sizeof(buffer);
    LONG status = RegQueryValueExA(hkey, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(buffer), &size);
    // A value that fills the buffer need not carry its terminator.
    if (status == ERROR_SUCCESS) out.assign(buffer, strnlen(buffer, size));
    return status;
}

LONG CMyRegKey::ReadWideString(const std::wstring& name, std::wstring& out) {
    wchar_t buffer[kStringBufferSize] = {};
    DWORD size = sizeof(buffer);
    LONG status = RegQueryValueExW(hkey, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<LPBYTE>(buffer), &size);
    // The size comes back in bytes, so it is divided to get characters. With two-byte characters,
    // "abc" stored with its zero gives 8 bytes, a limit of 4, and wcsnlen stops at 3.
    if (status == ERROR_SUCCESS) out.assign(buffer, wcsnlen(buffer, size / sizeof(wchar_t)));
    return status;
}

LONG CMyRegKey::WriteDword(const std::string& name, DWORD value) {
    return RegSetValueExA(hkey, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
}

LONG CMyRegKey::WriteString(const std::string& name, const std::string& text) {
    return RegSetValueExA(hkey, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}
