// A registry key opened through the ANSI calls (paths are read through the wide one); every
// operation returns the system's status code (0 = success). The key is closed with the object.
#pragma once

#include "platform/win32.h"

#include <string>

class CMyRegKey {
public:
    CMyRegKey() = default;
    CMyRegKey(const CMyRegKey&) = delete;
    CMyRegKey& operator=(const CMyRegKey&) = delete;
    virtual ~CMyRegKey();

    // With `create`, creates or opens the key with full access; otherwise opens it with
    // the legacy call, which takes no access mask.
    LONG Open(HKEY root, const std::string& subKey, bool create);
    LONG OpenWithAccess(HKEY root, const std::string& subKey, REGSAM access);
    LONG Close();

    // `out` changes only on success.
    LONG ReadDword(const std::string& name, DWORD& out);
    // Values longer than the 200-byte read buffer fail with ERROR_MORE_DATA.
    LONG ReadString(const std::string& name, std::string& out);
    // The same through the wide call, for texts that name files: up to as many characters
    // as ReadString takes bytes.
    LONG ReadWideString(const std::wstring& name, std::wstring& out);
    LONG WriteDword(const std::string& name, DWORD value);
    // Stores the terminating zero with the text.
    LONG WriteString(const std::string& name, const std::string& text);

    HKEY Handle() const { return hkey; }
    const std::string& SubKey() const { return subKey; }

    static constexpr DWORD kStringBufferSize = 200;

private:
    HKEY hkey = nullptr;
    std::string subKey;
};
