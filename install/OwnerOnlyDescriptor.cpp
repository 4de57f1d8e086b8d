#include "install/OwnerOnlyDescriptor.h"

#include <string>
#include <vector>

namespace {

// The running user's security identifier in its text form; empty when it cannot be had.
std::wstring UserSidText() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    std::wstring text;
    LPWSTR converted = nullptr;
    if (size != 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &converted)) {
        text = converted;
        LocalFree(converted);
    }
    CloseHandle(token);
    return text;
}

}  // namespace

OwnerOnlyDescriptor::OwnerOnlyDescriptor() {
    const std::wstring user = UserSidText();
    if (user.empty()) return;
    // Protected ("P"): no entry comes from a parent; the one entry allows all ("GA").
    const std::wstring text = L"D:P(A;;GA;;;" + user + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        descriptor = nullptr;
        return;
    }
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
}

OwnerOnlyDescriptor::~OwnerOnlyDescriptor() {
    if (descriptor != nullptr) LocalFree(descriptor);
}

LPSECURITY_ATTRIBUTES OwnerOnlyDescriptor::Attributes() {
    return descriptor != nullptr ? &attributes : nullptr;
}
