/*
 * Starts programs and web pages with the desktop user's rights even when the setup itself is
 * elevated. RunProduct and OpenAddressAsShellUser build a command line and pass it to
 * LaunchAsShellUser, which either uses the shell's "open" or borrows the token of the process that
 * owns the taskbar window. When elevated and without such a token, the start fails instead of
 * falling back to the setup's own rights.
 */
#include "install/ShellLaunch.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "install/InstallerCommandLine.h"
#include "install/FolderHelpers.h"
#include "sysinfo/WindowsVersion.h"

namespace {

// What the shell's execute calls return for a started program (above 32).
constexpr int kShellStarted = 42;

// Must match the system function's signature and calling convention exactly, because the looked-up
// address is cast to it without any check by the compiler.
typedef BOOL(WINAPI* CreateProcessWithTokenWFunction)(HANDLE, DWORD, LPCWSTR, LPWSTR, DWORD, LPVOID,
                                                      LPCWSTR, LPSTARTUPINFOW,
                                                      LPPROCESS_INFORMATION);

// Looked up once, on first use, and the result is kept, a failed lookup included. The library is
// never released, because the stored pointer must stay valid for the life of the process.
CreateProcessWithTokenWFunction LookUpCreateProcessWithToken() {
    static CreateProcessWithTokenWFunction function = [] {
        HMODULE advapi = LoadLibraryW(L"ADVAPI32.dll");
        if (advapi == nullptr) return static_cast<CreateProcessWithTokenWFunction>(nullptr);
        return reinterpret_cast<CreateProcessWithTokenWFunction>(
            reinterpret_cast<void*>(GetProcAddress(advapi, "CreateProcessWithTokenW")));
    }();
    return function;
}

}  // namespace

bool IsUserAdmin() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators)) {
        return false;
    }
    BOOL member = FALSE;
    // The return value says whether the check worked, and `member` holds the answer. Both are
    // needed, so a failed check counts as not being an administrator.
    bool ok = CheckTokenMembership(nullptr, administrators, &member) != FALSE;
    FreeSid(administrators);
    return ok && member != FALSE;
}

// Goes from the taskbar window to its process and from there to that process's token. Without a
// running shell there is no window and the result is null, so callers must expect that.
HANDLE GetShellUserToken() {
    HWND shell = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (shell == nullptr) return nullptr;
    DWORD processId = 0;
    GetWindowThreadProcessId(shell, &processId);
    if (processId == 0) return nullptr;
    // A shell window of another session is not this desktop's: its token would start
    // programs as whoever is logged in there.
    DWORD shellSession = 0, ownSession = 0;
    if (!ProcessIdToSessionId(processId, &shellSession) ||
        !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || shellSession != ownSession) {
        WriteLog("The desktop shell's process is not in this session; its token is not used.\n");
        return nullptr;
    }
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process == nullptr) return nullptr;
    HANDLE token = nullptr;
    HANDLE primary = nullptr;
    // TOKEN_DUPLICATE is the only right needed on the shell's own token. The copy must be a
    // primary token, since a process can't be created from an impersonation token through this
    // call.
    if (OpenProcessToken(process, TOKEN_DUPLICATE, &token)) {
        if (!DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary,
                              &primary)) {
            primary = nullptr;
        }
        CloseHandle(token);
    }
    // The duplicate doesn't depend on the process or the source token, so both handles can be
    // closed before it is returned.
    CloseHandle(process);
    return primary;
}

bool LaunchAsShellUser(const wchar_t* file, const wchar_t* parameters, const wchar_t* directory,
                       int showCommand) {
    // Without elevation there are no rights to shed, so the ordinary shell call is enough. It
    // reports success as a value above 32, not as a real handle.
    if (!IsVistaOrLater() || !IsUserAdmin()) {
        HINSTANCE result =
            ShellExecuteW(nullptr, L"open", file, parameters, directory, showCommand);
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
    HANDLE token = GetShellUserToken();
    if (token == nullptr) return false;
    CreateProcessWithTokenWFunction createProcess = LookUpCreateProcessWithToken();
    if (createProcess == nullptr) {
        CloseHandle(token);
        return false;
    }
    // The call may write into the command line, so it gets its own copy.
    std::wstring commandLine = parameters != nullptr ? parameters : L"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // With `file` null the system takes the program from the first token of the command line, so
    // callers must quote a path that contains spaces. An empty command line still gives a valid
    // pointer, to its terminating NUL.
    BOOL created = createProcess(token, LOGON_WITH_PROFILE, file, &commandLine[0],
                                 NORMAL_PRIORITY_CLASS, nullptr, directory, &startup, &process);
    if (created) {
        // Nobody waits for the started program. Closing these handles doesn't end it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(token);
    return created != FALSE;
}

bool RunProduct(const std::wstring& installPath, const std::wstring& mainExe,
                const std::string& arguments, const std::string& option,
                const std::string& source) {
    const std::string fullArguments = BuildProductArguments(arguments, option, source);
    const std::wstring exe = AppendPath(installPath, mainExe);
    if (exe.empty()) {
        WriteLog("Run product FAILED: the path is too long.\n");
        return false;
    }
    // The product starts in its own folder, not in the one the setup was started from.
    bool started;
    // The elevated start passes one command line with the quoted program first, for example
    // "C:\Program Files\Demo\Demo.exe" followed by the arguments. The quotes keep the space in the
    // folder name from splitting the path. The other start passes program and arguments
    // separately, as the shell's "open" expects.
    if (IsUserAdmin()) {
        std::wstring commandLine = L"\"" + exe + L"\" " + AnsiToWide(fullArguments);
        started =
            LaunchAsShellUser(nullptr, commandLine.c_str(), installPath.c_str(), SW_SHOWNORMAL);
    } else {
        started = LaunchAsShellUser(exe.c_str(), AnsiToWide(fullArguments).c_str(),
                                    installPath.c_str(), SW_SHOWNORMAL);
    }
    WriteLog("Run Qel!!! %s  - %s \n", WideToAnsi(exe).c_str(), fullArguments.c_str());
    if (!started) WriteLog("Run product FAILED: the product could not be started.\n");
    WriteLog("Finish and Close Setup!");
    return started;
}

// Both paths answer in the shell's convention, so a caller can test for a value above 32 without
// knowing which one ran.
int OpenAddressAsShellUser(const std::wstring& address) {
    if (!IsVistaOrLater() || !IsUserAdmin()) {
        HINSTANCE result =
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return static_cast<int>(reinterpret_cast<INT_PTR>(result));
    }
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // GetWindowsDirectoryW returns 0 on failure and the needed size when the buffer is too small,
    // so only a length between those limits means that the path was written. A quote inside the
    // address would end the quoted argument early, so such an address is refused below.
    const std::wstring shell =
        length > 0 && length < MAX_PATH ? AppendPath(windows, L"explorer.exe") : std::wstring();
    // The address is one quoted argument of the shell.
    if (shell.empty() || address.find(L'"') != std::wstring::npos) return SE_ERR_FNF;
    const std::wstring commandLine = L"\"" + shell + L"\" \"" + address + L"\"";
    if (LaunchAsShellUser(nullptr, commandLine.c_str(), nullptr, SW_SHOWNORMAL))
        return kShellStarted;
    WriteLog("Web page not opened: no desktop user to open it for.\n");
    return SE_ERR_ACCESSDENIED;
}
