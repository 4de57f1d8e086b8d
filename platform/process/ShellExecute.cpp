// The shell's "open" and "runas" verbs.
//
// An elevation helper (pkexec) runs the target in its own process once the user has
// agreed, so the process we start becomes the target. ShellExecuteExW therefore waits,
// as the Windows call does while its prompt is up, until either the helper has ended
// (exit 126: the prompt was declined; 127: not authorised) or the process has turned
// into the target, seen by its command name in /proc changing to the target's. A target
// that ends before that change is seen still counts as started, with its exit code kept.
#include "platform/win32.h"

#include "platform/process/CallRecord.h"
#include "platform/process/CommandLine.h"
#include "platform/process/KernelObjects.h"
#include "platform/process/Spawn.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace platform::kernel;

namespace {

// Turns a shell request into a spawned process and reports the outcome in three places: hInstApp,
// hProcess and the last error. Both entry points record the raw request and pass a
// SHELLEXECUTEINFOW to Execute, which picks a route by verb and file. Addresses go to OpenUrl;
// files are resolved to a target that is started directly or handed to the elevation helper as its
// first argument. On the helper route, Execute blocks in WaitForHandOver before it reports a
// result.
const INT_PTR kStarted = 42;

bool IsUrl(const std::string& text) {
    size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

// Gives the code for hInstApp, while SystemErrorFrom gives the last error for the same errno.
// ENOENT becomes SE_ERR_FNF here and ERROR_FILE_NOT_FOUND there; ENOEXEC has no case here and ends
// as SE_ERR_NOASSOC.
INT_PTR ShellErrorFrom(int error) {
    switch (error) {
        case ENOENT:
            return SE_ERR_FNF;
        case ENOTDIR:
            return SE_ERR_PNF;
        case EACCES:
        case EPERM:
            return SE_ERR_ACCESSDENIED;
        case ENOMEM:
            return SE_ERR_OOM;
        default:
            return SE_ERR_NOASSOC;
    }
}

DWORD SystemErrorFrom(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOEXEC:
            return ERROR_BAD_FORMAT;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A process that is gone has no comm file to read, so the result is an empty string.
std::string CommandName(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

std::vector<std::string> SplitParameters(LPCWSTR parameters) {
    std::vector<std::string> out;
    if (parameters == nullptr) return out;
    // The parameters hold arguments only, with no program name in front; Execute puts the program
    // in argv itself.
    for (const auto& arg : platform::SplitCommandLineArguments(parameters))
        out.push_back(Utf8(arg.c_str()));
    return out;
}

// Returns false so that callers can fill in the failure and leave in one statement.
bool Fail(SHELLEXECUTEINFOW* info, DWORD error, INT_PTR shellError) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(shellError);
    info->hProcess = nullptr;
    SetLastError(error);
    return false;
}

// The file to run: a path (anything with a separator, or a file in the current
// folder) is made absolute, must exist and gets its executable bits; a bare name is
// looked up in PATH.
bool ResolveFile(const std::string& file, std::string& out, int& error) {
    struct stat info {};
    // "tool" counts as a path only if it exists in the current folder. Otherwise it is passed on
    // unchecked, and a missing program shows up only when Spawn fails.
    bool isPath = file.find('/') != std::string::npos || stat(file.c_str(), &info) == 0;
    if (!isPath) {
        out = file;
        return true;
    }
    out = file;
    // An absolute path no longer depends on the working folder, which matters because the request
    // carries its own directory. From /srv, "bin/tool" becomes "/srv/bin/tool".
    if (out[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd)) == nullptr) {
            error = errno;
            return false;
        }
        out = std::string(cwd) + "/" + out;
    }
    if (stat(out.c_str(), &info) != 0) {
        // errno is saved at once, before another call can overwrite it.
        error = errno;
        return false;
    }
    MakeExecutable(out);
    return true;
}

enum class HandOver { Started, Declined, Refused };

// There is no time limit: the calling thread stays here for as long as the helper neither ends nor
// becomes the target.
HandOver WaitForHandOver(ProcessObject& process, const std::string& target) {
    // Linux cuts the name in comm to 15 characters, so the target's name must be cut too:
    // "configuration-tool" is compared as "configuration-t". Without this, long names would never
    // match.
    const std::string targetName = BaseName(target).substr(0, 15);
    for (;;) {
        DWORD code = 0;
        // The exit is checked before the name, since an ended process can no longer change into
        // the target. Codes other than 126 and 127 are taken as the target's own result, so they
        // count as started.
        if (process.Poll(&code)) {
            if (code == 126) return HandOver::Declined;
            if (code == 127) return HandOver::Refused;
            return HandOver::Started;
        }
        if (CommandName(process.pid) == targetName) return HandOver::Started;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

BOOL OpenUrl(SHELLEXECUTEINFOW* info, const std::string& url) {
    SpawnRequest request;
    request.file = UrlOpener();
    request.argv = {request.file, url};
    // The opener is not tracked: no ProcessObject is made, and hProcess is null even when the
    // caller asked for SEE_MASK_NOCLOSEPROCESS.
    request.detached = true;
    int error = 0;
    if (Spawn(request, error) < 0) return Fail(info, SystemErrorFrom(error), SE_ERR_NOASSOC);
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    info->hProcess = nullptr;
    return TRUE;
}

void Record(const char* call, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
            INT show, const ULONG* mask) {
    platform::CallRecord record(call);
    record.Add("verb", verb);
    record.Add("file", file);
    record.Add("parameters", parameters);
    record.Add("directory", directory);
    record.Add("show", static_cast<long long>(show));
    // ShellExecuteW has no mask argument and passes null, which leaves the field out of its
    // record.
    if (mask != nullptr) record.Add("mask", static_cast<long long>(*mask));
    record.Append();
}

BOOL Execute(SHELLEXECUTEINFOW* info) {
    if (info == nullptr || info->lpFile == nullptr || *info->lpFile == 0) {
        if (info != nullptr) Fail(info, ERROR_INVALID_PARAMETER, SE_ERR_FNF);
        // Covers a null info, where Fail has no structure to write to and is skipped.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Lowering makes the verb case-insensitive, so "RunAs" works as "runas".
    std::string verb = Lower(Utf8(info->lpVerb));
    if (verb.empty()) verb = "open";
    const std::string file = Utf8(info->lpFile);
    if (verb != "open" && verb != "runas") return Fail(info, ERROR_NOT_SUPPORTED, SE_ERR_NOASSOC);
    // Must come before ResolveFile, which would take the slashes in an address for a path and fail
    // because no such file exists. With "runas" an address is treated as a file name.
    if (verb == "open" && IsUrl(file)) return OpenUrl(info, file);

    SpawnRequest request;
    int error = 0;
    std::string target;
    if (!ResolveFile(file, target, error))
        return Fail(info, SystemErrorFrom(error), ShellErrorFrom(error));
    request.directory = Utf8(info->lpDirectory);
    std::vector<std::string> args = SplitParameters(info->lpParameters);

    const char* elevatorSetting = std::getenv("WIN32_STANDIN_ELEVATOR");
    // A helper named in the environment is used whatever the uid; without one, only a caller that
    // is not root goes through pkexec.
    bool throughElevator =
        verb == "runas" && ((elevatorSetting != nullptr && *elevatorSetting) || geteuid() != 0);
    if (throughElevator) {
        request.file = elevatorSetting != nullptr && *elevatorSetting ? elevatorSetting : "pkexec";
        // The helper's own name is argv[0] and the target follows, so the arguments appended below
        // reach the target in either case.
        request.argv = {request.file, target};
    } else {
        request.file = target;
        request.argv = {target};
    }
    request.argv.insert(request.argv.end(), args.begin(), args.end());

    pid_t pid = Spawn(request, error);
    if (pid < 0) return Fail(info, SystemErrorFrom(error), ShellErrorFrom(error));
    // Wrapped before the wait because WaitForHandOver polls through this object. It enters the
    // handle table only after the hand-over succeeds, so a declined or refused prompt leaves no
    // handle behind.
    auto process = std::make_shared<ProcessObject>(pid, true);
    if (throughElevator) {
        switch (WaitForHandOver(*process, target)) {
            case HandOver::Declined:
                return Fail(info, ERROR_CANCELLED, SE_ERR_ACCESSDENIED);
            case HandOver::Refused:
                return Fail(info, ERROR_ACCESS_DENIED, SE_ERR_ACCESSDENIED);
            case HandOver::Started:
                break;
        }
    }
    HANDLE handle = Insert(process);
    // Callers of ShellExecuteW by convention read a value above 32 as success; 42 meets that, and
    // the SE_ERR codes all lie below.
    info->hInstApp = reinterpret_cast<HINSTANCE>(kStarted);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = handle;
    } else {
        info->hProcess = nullptr;
        // The caller gets no handle in this case and could not close it, so the table entry is
        // released here.
        Close(handle);
    }
    return TRUE;
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    // A null info has nothing to record, but it still goes to Execute, which reports the error.
    if (info != nullptr) {
        Record("ShellExecuteExW", info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
               info->nShow, &info->fMask);
    }
    return Execute(info);
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand) {
    // Zeroing leaves fMask without SEE_MASK_NOCLOSEPROCESS, so Execute closes the process handle,
    // which this call has no way to return.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = hwnd;
    info.lpVerb = operation;
    info.lpFile = file;
    info.lpParameters = parameters;
    info.lpDirectory = directory;
    info.nShow = showCommand;
    Record("ShellExecuteW", operation, file, parameters, directory, showCommand, nullptr);
    // The BOOL can be ignored because Execute sets hInstApp on success and failure alike.
    Execute(&info);
    return info.hInstApp;
}
