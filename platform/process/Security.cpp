// Security identifiers and tokens. A token is a uid with its gid and groups; the
// Administrators group is uid 0.
#include "platform/win32.h"

#include "platform/process/CallRecord.h"
#include "platform/process/CommandLine.h"
#include "platform/process/KernelObjects.h"
#include "platform/process/Spawn.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

using namespace platform::kernel;

namespace {

// Keeps each SID as a plain Sid struct and each token as a kernel object holding Credentials, so
// questions of rights come down to comparing identifiers and uids. OpenProcessToken takes a
// snapshot of a process's credentials and DuplicateTokenEx copies it. The membership, information
// and process-start calls then find the token again through its handle with FindAs. A Sid is made
// on the heap by AllocateAndInitializeSid or inside the caller's buffer by GetTokenInformation,
// and the other functions read both alike. The BOOL functions set the last error before they
// return FALSE.
struct Sid {
    SID_IDENTIFIER_AUTHORITY authority;
    BYTE count;
    DWORD sub[8];
};

// These two values form the fixed part of a token user's SID: 22 goes into the last authority byte
// and 1 into the first sub-authority, so uid 1000 reads S-1-22-1-1000.
constexpr BYTE kUnixUserAuthority = 22;
constexpr DWORD kUnixUserRid = 1;

// A copy in memory that LocalFree releases.
template <typename T>
T* LocalCopy(const T* data, size_t count) {
    // The count is in elements, not bytes, so callers copying text pass its length plus one for
    // the terminator. A null result means malloc failed, and both callers turn it into
    // ERROR_NOT_ENOUGH_MEMORY.
    auto* made = static_cast<T*>(std::malloc(count * sizeof(T)));
    if (made != nullptr) std::memcpy(made, data, count * sizeof(T));
    return made;
}

// "(type;flags;rights;object;inherited object;account)": six fields, the type A or D,
// the account a two-letter alias or an "S-1-..." identifier.
bool WellFormedEntry(const std::wstring& entry) {
    // Starting with one empty field makes n semicolons give n+1 fields, empty ones included:
    // "A;;GA;;;SY" has five semicolons and yields A, empty, GA, empty, empty, SY.
    std::vector<std::wstring> fields(1);
    for (wchar_t c : entry) {
        if (c == L';')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // The field count must be tested first, since the accesses to fields[0] and fields[5] rely on
    // it.
    if (fields.size() != 6 || (fields[0] != L"A" && fields[0] != L"D")) return false;
    const std::wstring& account = fields[5];
    if (account.size() == 2) return std::iswupper(account[0]) && std::iswupper(account[1]);
    // Searching backwards from position 0 is a prefix test. The rest, from index 4, may hold only
    // digits and hyphens, so "S-1-5-18" passes.
    return account.rfind(L"S-1-", 0) == 0 &&
           account.find_first_not_of(L"0123456789-", 4) == std::wstring::npos;
}

// "D:", optional flags (P, AI, AR), then entries in parentheses.
bool WellFormedDacl(const std::wstring& text) {
    // In "D:P(A;;GA;;;SY)" the flag loop passes P and stops at the parenthesis at index 3. The
    // closing one is at 14, so the entry is the 10 characters from index 4, and the scan ends at
    // 15, the text's length. "D:" alone is accepted as a list with no entries.
    if (text.rfind(L"D:", 0) != 0) return false;
    size_t at = 2;
    while (at < text.size() && text[at] != L'(') {
        if (!std::iswupper(text[at])) return false;
        ++at;
    }
    while (at < text.size()) {
        const size_t close = text.find(L')', at);
        // Each round must begin exactly on an opening parenthesis, so stray text between or after
        // entries is rejected, as is an entry that is never closed.
        if (text[at] != L'(' || close == std::wstring::npos) return false;
        if (!WellFormedEntry(text.substr(at + 1, close - at - 1))) return false;
        at = close + 1;
    }
    return true;
}

// Matches S-1-5-32-544 exactly: authority 5, two sub-authorities, 0x20 and 0x220. Comparing the
// count as well keeps longer identifiers with the same beginning from matching.
bool IsAdministrators(const Sid& sid) {
    static const BYTE nt[6] = {0, 0, 0, 0, 0, 5};
    return std::memcmp(sid.authority.Value, nt, 6) == 0 && sid.count == 2 &&
           sid.sub[0] == SECURITY_BUILTIN_DOMAIN_RID && sid.sub[1] == DOMAIN_ALIAS_RID_ADMINS;
}

// Uses the effective ids, the ones the kernel checks for access, rather than the real ones.
Credentials CurrentCredentials() {
    Credentials c;
    c.uid = geteuid();
    c.gid = getegid();
    // With size 0, getgroups only reports how many groups there are; the second call fills the
    // list. If that call fails with -1, the list is emptied instead of keeping unfilled entries.
    int count = getgroups(0, nullptr);
    if (count > 0) {
        c.groups.resize(static_cast<size_t>(count));
        count = getgroups(count, c.groups.data());
        c.groups.resize(count > 0 ? static_cast<size_t>(count) : 0);
    }
    return c;
}

struct Account {
    std::string name, home;
};

bool LookUpAccount(uid_t uid, Account& out) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A uid without an account makes getpwuid_r return 0 with found left null, so both results
    // must be tested.
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    // The passwd fields point into the local buffer, so they are copied into strings before it
    // goes away.
    out.name = entry.pw_name ? entry.pw_name : "";
    out.home = entry.pw_dir ? entry.pw_dir : "/";
    return true;
}

// explorer.exe, in whatever folder.
bool IsDesktopShell(const std::string& file) {
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. Both kinds of slash count, so "C:\Windows\Explorer.EXE" also matches after lowering.
    std::string name = file.substr(file.find_last_of("/\\") + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "explorer.exe";
}

}  // namespace

// Accepts one to eight sub-authorities and ignores the arguments beyond the count. The result
// belongs to the caller, who releases it with FreeSid.
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid) {
    if (authority == nullptr || sid == nullptr || subAuthorityCount == 0 || subAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Value initialisation leaves the unused sub-authorities zero.
    auto* made = new Sid{};
    made->authority = *authority;
    made->count = subAuthorityCount;
    const DWORD sub[8] = {subAuthority0, subAuthority1, subAuthority2, subAuthority3,
                          subAuthority4, subAuthority5, subAuthority6, subAuthority7};
    for (BYTE i = 0; i < subAuthorityCount; ++i) made->sub[i] = sub[i];
    *sid = made;
    return TRUE;
}

// Takes only pointers made by AllocateAndInitializeSid, or null. The SID from GetTokenInformation
// lies inside the caller's buffer and must not be passed here.
PVOID FreeSid(PSID sid) {
    delete static_cast<Sid*>(sid);
    return nullptr;
}

// The return value tells whether the question could be answered; the answer itself is in isMember.
// A SID other than Administrators gives a successful call with FALSE as the answer.
BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
    if (sid == nullptr || isMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null token stands for the caller, judged by its effective uid.
    uid_t uid = geteuid();
    if (token != nullptr) {
        auto object = FindAs<TokenObject>(token);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        uid = object->credentials.uid;
    }
    *isMember = IsAdministrators(*static_cast<Sid*>(sid)) && uid == 0;
    return TRUE;
}

BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
    if (token == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Credentials credentials;
    // The calling process is answered from system calls. Any other handle must name a
    // ProcessObject, whose pid is used to read the credentials; failure of either step is reported
    // as an invalid handle.
    if (process == GetCurrentProcess()) {
        credentials = CurrentCredentials();
    } else {
        auto object = FindAs<ProcessObject>(process);
        if (!object || !ReadProcessCredentials(object->pid, credentials)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    *token = Insert(std::make_shared<TokenObject>(std::move(credentials)));
    return TRUE;
}

// The new token holds its own copy of the credentials, so the two handles are independent and each
// needs its own CloseHandle.
BOOL DuplicateTokenEx(HANDLE existingToken, DWORD access, LPSECURITY_ATTRIBUTES attributes,
                      SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE newToken) {
    auto object = FindAs<TokenObject>(existingToken);
    if (!object || newToken == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *newToken = Insert(std::make_shared<TokenObject>(object->credentials));
    return TRUE;
}

BOOL CreateProcessWithTokenW(HANDLE token, DWORD logonFlags, LPCWSTR applicationName,
                             LPWSTR commandLine, DWORD creationFlags, LPVOID environment,
                             LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                             LPPROCESS_INFORMATION processInformation) {
    // Recording comes before any check, so calls that fail later are recorded too.
    platform::CallRecord record("CreateProcessWithTokenW");
    record.Add("logonFlags", static_cast<long long>(logonFlags));
    record.Add("application", applicationName);
    record.Add("commandLine", commandLine);
    record.Add("creationFlags", static_cast<long long>(creationFlags));
    record.Add("directory", currentDirectory);
    record.Append();
    auto object = FindAs<TokenObject>(token);
    if (!object || processInformation == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SpawnRequest request;
    std::vector<std::wstring> words;
    if (commandLine != nullptr) words = platform::SplitCommandLine(commandLine);
    for (const auto& word : words) request.argv.push_back(Utf8(word.c_str()));
    request.file = applicationName != nullptr ? Utf8(applicationName) : std::string();
    // Without an application name, the first word of the command line is the program, and it also
    // stays as argv[0].
    if (request.file.empty() && !request.argv.empty()) request.file = request.argv[0];
    if (request.file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Guarantees an argv[0], which the desktop shell branch below overwrites.
    if (request.argv.empty()) request.argv.push_back(request.file);
    request.directory = Utf8(currentDirectory);
    // Only the program is swapped and the remaining words stay: "explorer.exe <address>" becomes
    // the URL opener with the address as its argument.
    if (IsDesktopShell(request.file)) {
        request.file = UrlOpener();
        request.argv[0] = request.file;
    }

    const Credentials& wanted = object->credentials;
    // Only root can take on another identity, so request.as is set only then. Other callers may
    // use a token of their own uid, and the child simply inherits their credentials.
    if (geteuid() == 0) {
        request.as = wanted;
    } else if (wanted.uid != geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Account account;
    // A uid without an account is not an error here: the process still starts, but without these
    // three variables being set.
    if ((logonFlags & LOGON_WITH_PROFILE) && LookUpAccount(wanted.uid, account)) {
        request.environment = {
            {"HOME", account.home}, {"USER", account.name}, {"LOGNAME", account.name}};
    }
    int error = 0;
    pid_t pid = Spawn(request, error);
    if (pid < 0) {
        SetLastError(error == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The process and thread handles are separate table entries, and the caller closes both.
    processInformation->hProcess = Insert(std::make_shared<ProcessObject>(pid, true));
    processInformation->hThread = Insert(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    // On Linux a process's main thread has the same id as the process.
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

// Meant to be called twice: first with no buffer or a short one, which fails with
// ERROR_INSUFFICIENT_BUFFER but reports the size, then with a buffer of that size.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD length, LPDWORD returnLength) {
    auto object = FindAs<TokenObject>(token);
    if (!object || returnLength == nullptr || informationClass != TokenUser) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TOKEN_USER holds only a pointer to its SID, so the SID is placed right behind it and one
    // buffer carries both.
    struct UserBlock {
        TOKEN_USER user;
        Sid sid;
    };
    *returnLength = sizeof(UserBlock);
    if (information == nullptr || length < sizeof(UserBlock)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Builds the block in the caller's memory without allocating. The Sid pointer set below points
    // into this same buffer, so it is valid only while the buffer lives and a byte copy would
    // still point to the original.
    auto* block = new (information) UserBlock{};
    block->sid.authority = SID_IDENTIFIER_AUTHORITY{{0, 0, 0, 0, 0, kUnixUserAuthority}};
    block->sid.count = 2;
    block->sid.sub[0] = kUnixUserRid;
    block->sid.sub[1] = static_cast<DWORD>(object->credentials.uid);
    block->user.User.Sid = &block->sid;
    return TRUE;
}

BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text) {
    if (sid == nullptr || text == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* from = static_cast<const Sid*>(sid);
    std::wstring made = L"S-1-" + std::to_wstring(from->authority.Value[5]);
    // The bound of 8 keeps the loop inside the sub array whatever the count says.
    for (BYTE i = 0; i < from->count && i < 8; ++i) made += L"-" + std::to_wstring(from->sub[i]);
    *text = LocalCopy(made.c_str(), made.size() + 1);
    if (*text == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

// The descriptor is simply a copy of the checked text.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                          PSECURITY_DESCRIPTOR* descriptor,
                                                          PULONG size) {
    if (text == nullptr || descriptor == nullptr || revision != SDDL_REVISION_1 ||
        !WellFormedDacl(text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const size_t count = std::wcslen(text) + 1;
    *descriptor = LocalCopy(text, count);
    if (*descriptor == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The size is optional and in bytes, terminator included: "D:" is three characters, 12 bytes
    // with Linux's four-byte wchar_t.
    if (size != nullptr) *size = static_cast<ULONG>(count * sizeof(wchar_t));
    return TRUE;
}
