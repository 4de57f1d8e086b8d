// Security identifiers and tokens. A token is a uid with its gid and groups; the
// Administrators group is uid 0.
#include "platform/win32.h"

#include "platform/process/CallRecord.h"
#include "platform/process/CommandLine.h"
#include "platform/process/KernelObjects.h"
#include "platform/process/Spawn.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>

using namespace platform::kernel;

namespace {

struct Sid {
    SID_IDENTIFIER_AUTHORITY authority;
    BYTE count;
    DWORD sub[8];
};

bool IsAdministrators(const Sid& sid) {
    static const BYTE nt[6] = {0, 0, 0, 0, 0, 5};
    return std::memcmp(sid.authority.Value, nt, 6) == 0 && sid.count == 2 &&
           sid.sub[0] == SECURITY_BUILTIN_DOMAIN_RID && sid.sub[1] == DOMAIN_ALIAS_RID_ADMINS;
}

Credentials CurrentCredentials() {
    Credentials c;
    c.uid = geteuid();
    c.gid = getegid();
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
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return false;
    }
    out.name = entry.pw_name ? entry.pw_name : "";
    out.home = entry.pw_dir ? entry.pw_dir : "/";
    return true;
}

}  // namespace

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE subAuthorityCount,
                              DWORD subAuthority0, DWORD subAuthority1, DWORD subAuthority2,
                              DWORD subAuthority3, DWORD subAuthority4, DWORD subAuthority5,
                              DWORD subAuthority6, DWORD subAuthority7, PSID* sid) {
    if (authority == nullptr || sid == nullptr || subAuthorityCount == 0 || subAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* made = new Sid{};
    made->authority = *authority;
    made->count = subAuthorityCount;
    const DWORD sub[8] = {subAuthority0, subAuthority1, subAuthority2, subAuthority3,
                          subAuthority4, subAuthority5, subAuthority6, subAuthority7};
    for (BYTE i = 0; i < subAuthorityCount; ++i) made->sub[i] = sub[i];
    *sid = made;
    return TRUE;
}

PVOID FreeSid(PSID sid) {
    delete static_cast<Sid*>(sid);
    return nullptr;
}

BOOL CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember) {
    if (sid == nullptr || isMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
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
    if (request.file.empty() && !request.argv.empty()) request.file = request.argv[0];
    if (request.file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (request.argv.empty()) request.argv.push_back(request.file);
    request.directory = Utf8(currentDirectory);

    const Credentials& wanted = object->credentials;
    if (geteuid() == 0) {
        request.as = wanted;
    } else if (wanted.uid != geteuid()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Account account;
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
    processInformation->hProcess = Insert(std::make_shared<ProcessObject>(pid, true));
    processInformation->hThread = Insert(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}
