/*
 * Checks Win32 process launch, named shared memory, administrator membership and shell-window
 * lookup on a POSIX system. Small shell scripts in a temporary folder play the elevation helper,
 * the URL opener and the launched programs, and they report back through files or exit codes.
 * Environment variables select the helpers and the output file, so each is set before the launch
 * that reads it. The elevated launches go through RunAs, whose handle then serves for waiting,
 * exit code and termination.
 */
#include "platform/win32.h"
#include "tests/install/ProcessFixture.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace installtest;

namespace {

// Copies each char into one wchar_t without decoding, so only ASCII text comes through unchanged.
std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Starts `file` with verb "runas" and returns the process handle (or nullptr).
HANDLE RunAs(const std::string& file, const std::wstring& parameters, BOOL& ok, DWORD& error) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Without this flag ShellExecuteExW leaves hProcess unset, and there would be nothing to wait
    // on. The caller owns the returned handle and closes it.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    // Kept in a named local because lpFile only points at the buffer, which must live until the
    // call returns.
    std::wstring wfile = W(file);
    info.lpFile = wfile.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    // Clears any earlier error, so the value read right after the call belongs to this launch.
    SetLastError(0);
    ok = ShellExecuteExW(&info);
    error = GetLastError();
    if (ok) {
        EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
    }
    return info.hProcess;
}

TEST(ShellExecuteTest, ElevationHelperExitingWith126IsACancelledPrompt) {
    TempDir dir;
    // This helper ends without running its arguments, so the launch has to notice the early exit
    // and report failure instead of returning a handle. 126 is also what pkexec returns when its
    // dialog is dismissed.
    WriteScript(dir / "declining-elevator", "exit 126\n");
    WriteScript(dir / "target", "exit 0\n");
    ScopedEnv elevator("WIN32_STANDIN_ELEVATOR", dir / "declining-elevator");
    BOOL ok = TRUE;
    DWORD error = 0;
    HANDLE process = RunAs(dir / "target", L"", ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(process, nullptr);
}

TEST(ShellExecuteTest, ElevatedProcessGetsSplitArgumentsAndItsExitCodeIsKept) {
    TempDir dir;
    // exec replaces the helper with the target, so the target's exit code 7 becomes that of the
    // launched process.
    WriteScript(dir / "elevator", "exec \"$@\"\n");
    // A plain file without executable bits, as a download leaves it.
    WriteFile(
        dir / "target",
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$OUT\"\nsleep 0.3\nexit 7\n");
    chmod((dir / "target").c_str(), 0644);
    ScopedEnv elevator("WIN32_STANDIN_ELEVATOR", dir / "elevator");
    ScopedEnv out("OUT", dir / "args");
    BOOL ok = FALSE;
    DWORD error = 0;
    // Follows the Windows quoting rules: in a\\"b c" the two backslashes before a quote give one
    // backslash and the quote still opens a quoted part, which yields a\b c. The final "" is an
    // empty argument, seen as the last bare | in the output.
    HANDLE process = RunAs(dir / "target", L"one \"two three\" a\\\\\"b c\" \"\"", ok, error);
    ASSERT_TRUE(ok) << error;
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    // The target's 0.3 s sleep keeps it running here; the query succeeds but yields STILL_ACTIVE
    // until the process ends.
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(process, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_FALSE(CloseHandle(process));
    EXPECT_EQ(ReadFile(dir / "args"), "one|two three|a\\b c||");
}

TEST(ShellExecuteTest, WaitTimesOutAndTerminateEnds) {
    TempDir dir;
    // exec turns the shell into sleep itself, so terminating the process leaves no sleeping child
    // behind.
    WriteScript(dir / "sleeper", "exec sleep 30\n");
    ScopedEnv noElevator("WIN32_STANDIN_ELEVATOR", "");
    if (geteuid() != 0) GTEST_SKIP() << "runas without an elevation helper needs root";
    BOOL ok = FALSE;
    DWORD error = 0;
    HANDLE process = RunAs(dir / "sleeper", L"", ok, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(WaitForSingleObject(process, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(TerminateProcess(process, 1));
    EXPECT_EQ(WaitForSingleObject(process, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(process);
}

TEST(ShellExecuteTest, MissingFileIsASmallError) {
    TempDir dir;
    // ShellExecuteW reports failure in its return value, where 32 or less is an error code; RunAs
    // below gets the same failure as FALSE plus the last error.
    HINSTANCE result = ShellExecuteW(nullptr, L"open", W(dir / "missing").c_str(), nullptr, nullptr,
                                     SW_SHOWNORMAL);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(result), SE_ERR_FNF);
    BOOL ok = TRUE;
    DWORD error = 0;
    RunAs(dir / "missing", L"", ok, error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ShellExecuteTest, AddressesGoToTheUrlOpenerAndFilesRun) {
    TempDir dir;
    // Writing to a side file and renaming it makes the result appear complete, so WaitForFile
    // cannot catch it half written. ShellExecuteW gives no process handle to wait on instead.
    WriteScript(dir / "opener", "printf '%s' \"$1\" > \"$OUT.tmp\" && mv \"$OUT.tmp\" \"$OUT\"\n");
    ScopedEnv opener("WIN32_STANDIN_URL_OPENER", dir / "opener");
    ScopedEnv out("OUT", dir / "url");
    // The & and %2B must arrive untouched, neither interpreted by a shell nor decoded.
    const wchar_t* url = L"http://127.0.0.1:8080/thankyou?a=1&b=%2B";
    HINSTANCE result = ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    ASSERT_TRUE(WaitForFile(dir / "url"));
    EXPECT_EQ(ReadFile(dir / "url"), "http://127.0.0.1:8080/thankyou?a=1&b=%2B");

    WriteScript(dir / "program", "printf '%s' \"$1\" > \"$OUT.tmp\" && mv \"$OUT.tmp\" \"$OUT\"\n");
    ScopedEnv out2("OUT", dir / "ran");
    // The opener is still configured and would write its first argument, the program's path, to
    // the same file; reading "x y" therefore proves that the program itself ran.
    result = ShellExecuteW(nullptr, L"open", W(dir / "program").c_str(), L"\"x y\"", nullptr,
                           SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    ASSERT_TRUE(WaitForFile(dir / "ran"));
    EXPECT_EQ(ReadFile(dir / "ran"), "x y");
}

TEST(FileMappingTest, NamedBlockIsSharedAndRemovedWithItsCreator) {
    const wchar_t* name = L"CvTestMapping0123456789";
    HANDLE created =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    ASSERT_NE(created, nullptr);
    // A valid handle also comes back for an existing name, so only the last error tells a new
    // block from an old one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<char*>(MapViewOfFile(created, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[4095], 0);

    HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name);
    ASSERT_NE(opened, nullptr);
    // A size of 0 maps from the offset to the end of the block.
    auto* other = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    std::strcpy(other, "pos:275");
    EXPECT_STREQ(view, "pos:275");

    HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(again);

    EXPECT_TRUE(UnmapViewOfFile(other));
    EXPECT_FALSE(UnmapViewOfFile(other));
    CloseHandle(opened);
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(created);
    // The name is free only now, after every view is unmapped and all three handles are closed.
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Creates the named 4096-byte block and maps it whole; nullptr when either fails.
char* CreateBlock(const wchar_t* name, HANDLE& mapping) {
    mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    // ERROR_ALREADY_EXISTS comes with a valid handle, so the null check alone would accept another
    // holder's block and its old contents.
    if (mapping == nullptr || GetLastError() != ERROR_SUCCESS) return nullptr;
    return static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
}

// As on Windows, a named block lives as long as some process holds it: one whose every
// holder ended without closing it is gone, and its name is free again.
TEST(FileMappingTest, BlockOfAnEndedProcessIsGone) {
    const wchar_t* name = L"CvTestMappingOfTheDead";
    pid_t pid = fork();
    if (pid == 0) {
        HANDLE mapping = nullptr;
        char* view = CreateBlock(name, mapping);
        if (view != nullptr) std::strcpy(view, "pos:999");
        // _exit skips static destructors and exit handlers, so no cleanup code releases the block;
        // the status tells the parent whether the block was made.
        _exit(view != nullptr ? 0 : 1);  // without closing anything
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    HANDLE created = nullptr;
    char* view = CreateBlock(name, created);
    ASSERT_NE(view, nullptr);
    // Zero rather than the 'p' of "pos:999" shows a fresh block, not the dead child's.
    EXPECT_EQ(view[0], 0);
    HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(again);
    // Only its owner may open it.
    struct stat info {};
    EXPECT_EQ(stat("/dev/shm/CvTestMappingOfTheDead", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    UnmapViewOfFile(view);
    CloseHandle(created);
}

TEST(SecurityTest, AdministratorsMeansRootAndTheShellIsTheInvokingUser) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid));
    // Neither TRUE nor FALSE: if the call left it untouched, it would count as membership and fail
    // the check for an ordinary user.
    BOOL member = 2;
    ASSERT_TRUE(CheckTokenMembership(nullptr, sid, &member));
    EXPECT_EQ(member != FALSE, geteuid() == 0);
    FreeSid(sid);

    if (geteuid() != 0) GTEST_SKIP() << "the desktop user matters only when elevated";
    ScopedEnv pkexec("PKEXEC_UID", "");
    ScopedEnv sudo("SUDO_UID", "");
    EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
    ScopedEnv user("PKEXEC_UID", "65534");
    EXPECT_NE(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr);
    // With a user set, another class name still finds nothing, so the lookup depends on the class.
    EXPECT_EQ(FindWindowW(L"OtherClass", nullptr), nullptr);
}

}  // namespace
