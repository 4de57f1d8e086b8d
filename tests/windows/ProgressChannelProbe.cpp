// The progress channel on real Win32: the block is its owner's alone (one entry, for the
// user who made it, nothing inherited) and that user's programs still write it; a block
// that someone else made first is no channel and stays as it was. Prints what it found;
// exit 0 when all holds.
#include "install/ProgressChannel.h"
#include "tests/windows/ProbeCheck.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first GetTokenInformation call has no buffer and only yields the size; the second fills the
// bytes. The result starts with a TOKEN_USER whose Sid points into the same buffer, so the vector
// must outlive each use of that SID. Empty means that the token could not be read.
std::vector<BYTE> TokenUser() {
    HANDLE token = nullptr;
    std::vector<BYTE> user;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return user;
    DWORD size = 0;
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (!GetTokenInformation(token, ::TokenUser, user.data(), size, &size)) user.clear();
    CloseHandle(token);
    return user;
}

void CheckDescriptor(const wchar_t* name) {
    // READ_CONTROL is enough to read the DACL; no view is mapped through this handle.
    HANDLE opened = OpenFileMappingW(READ_CONTROL, FALSE, name);
    Check(opened != nullptr, "the channel opens by its name");
    if (opened == nullptr) return;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // dacl points into the memory of descriptor, so descriptor is freed only at the end, after the
    // last look at the entry. The handle is no longer needed once the call returns.
    DWORD error = GetSecurityInfo(opened, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor);
    CloseHandle(opened);
    Check(error == ERROR_SUCCESS, "its security descriptor can be read");
    if (error != ERROR_SUCCESS) return;
    LPWSTR text = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        std::printf("channel DACL: %ls\n", text);
        LocalFree(text);
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    Check((control & SE_DACL_PROTECTED) != 0, "the DACL inherits nothing");
    // A null DACL would grant everyone full access, so it fails here instead of passing for an
    // empty list.
    Check(dacl != nullptr && dacl->AceCount == 1, "the DACL has exactly one entry");
    void* ace = nullptr;
    std::vector<BYTE> user = TokenUser();
    if (dacl != nullptr && dacl->AceCount == 1 && GetAce(dacl, 0, &ace) && !user.empty()) {
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // The SID is stored inline at the end of the entry, and SidStart is its first DWORD, so
        // the address of that field is the SID itself.
        PSID sid = &allowed->SidStart;
        auto* owner = reinterpret_cast<TOKEN_USER*>(user.data());
        Check(allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE,
              "the entry allows (denies nothing)");
        Check(EqualSid(sid, owner->User.Sid) != FALSE, "the entry is the running user's");
    }
    LocalFree(descriptor);
}

}  // namespace

int wmain() {
    wchar_t name[64];
    // The process id keeps probes that run at the same time from meeting in one name.
    std::swprintf(name, 64, L"CvProbeChannel%lu", GetCurrentProcessId());

    {
        ProgressChannel channel;
        Check(channel.CreateProgressChannel(name), "the channel is created");
        CheckDescriptor(name);
        // What the installer does: open the block by its name and write its progress.
        HANDLE writer = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
        char* text = writer != nullptr
                         ? static_cast<char*>(MapViewOfFile(writer, FILE_MAP_WRITE, 0, 0, 0))
                         : nullptr;
        Check(text != nullptr, "the same user opens it for writing");
        if (text != nullptr) {
            // strcpy also writes the closing NUL, which ends the text for whoever reads the block.
            std::strcpy(text, "pos:500");
            Check(channel.ReadProgressText() == "pos:500", "and what it writes is read");
            UnmapViewOfFile(text);
        }
        if (writer != nullptr) CloseHandle(writer);
    }

    // The first channel's scope has ended before this call, because CreateFileMappingW hands back
    // an existing mapping of the same name instead of making a new one. The handle and view stay
    // open through the checks below, so the name is taken when the channel asks for it.
    HANDLE stranger =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    char* view = static_cast<char*>(MapViewOfFile(stranger, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    Check(view != nullptr, "another party made a block of the same name");
    if (view != nullptr) {
        // A value different from the earlier pos:500, so that the last check can tell whether the
        // refused channel wrote to the block.
        std::strcpy(view, "pos:999");
        ProgressChannel channel;
        Check(!channel.CreateProgressChannel(name), "a block that already exists is no channel");
        Check(!channel.IsOpen() && channel.ReadProgressText().empty(), "and nothing is read");
        Check(std::strcmp(view, "pos:999") == 0, "the other block is left as it was");
        UnmapViewOfFile(view);
    }
    if (stranger != nullptr) CloseHandle(stranger);
    return Verdict();
}
