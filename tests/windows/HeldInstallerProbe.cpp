// The held installer on real Win32. The probe copies itself as the downloaded installer,
// holds and verifies it as the setup does, and while it is held a second process tries
// to overwrite, rename, delete and replace it; then the held file is started as the setup
// starts it, and what runs hashes its own image. After the hold ends the same attempts
// succeed (they failed because of the hold). Prints what each process got; exit 0 when
// every attempt failed while held and the bytes that ran are the bytes verified.
#include "install/FileDigest.h"
#include "install/HeldInstaller.h"
#include "platform/win32.h"

#include <cstdio>
#include <string>

namespace {

std::wstring OwnImage() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

void Report(const char* what, BOOL done) {
    std::printf("  second process: %-44s %s (error %lu)\n", what, done ? "SUCCEEDED" : "refused",
                done ? 0ul : static_cast<unsigned long>(GetLastError()));
}

// Every way to change what the path names; the exit code counts those that worked.
int Attack(const std::wstring& path) {
    int succeeded = 0;
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    BOOL wrote = FALSE;
    if (writer != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        wrote = WriteFile(writer, "MZ-forged", 9, &written, nullptr);
        CloseHandle(writer);
    }
    Report("open for writing and overwrite", wrote);
    succeeded += wrote ? 1 : 0;

    const std::wstring aside = path + L".aside";
    BOOL moved = MoveFileExW(path.c_str(), aside.c_str(), 0);
    Report("rename it away (MoveFileExW)", moved);
    if (moved) MoveFileExW(aside.c_str(), path.c_str(), 0);
    succeeded += moved ? 1 : 0;

    BOOL deleted = DeleteFileW(path.c_str());
    Report("delete it (DeleteFileW)", deleted);
    succeeded += deleted ? 1 : 0;

    const std::wstring forged = path + L".forged";
    HANDLE made = CreateFileW(forged.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(made);
    BOOL replaced = MoveFileExW(forged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    Report("replace it with another file", replaced);
    DeleteFileW(forged.c_str());
    succeeded += replaced ? 1 : 0;
    return succeeded;
}

DWORD RunAttacker(const std::wstring& path) {
    std::wstring commandLine = L"\"" + OwnImage() + L"\" attack \"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The started installer: the digest of the image it runs from, into the named file.
int Ran(const std::wstring& record) {
    const std::string digest = Md5HexOfFile(OwnImage());
    FILE* out = _wfopen(record.c_str(), L"wb");
    if (out == nullptr) return 1;
    std::fputs(digest.c_str(), out);
    std::fclose(out);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"attack") return Attack(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"ran") return Ran(argv[2]);

    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder = std::wstring(temp) + L"Downloads";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\Clipvane Offline Setup.exe";
    const std::wstring record = folder + L"\\ran.txt";
    DeleteFileW(record.c_str());
    if (!CopyFileW(OwnImage().c_str(), path.c_str(), FALSE)) {
        std::printf("FAIL: cannot lay down the installer\n");
        return 1;
    }
    const std::string expected = Md5HexOfFile(path);
    int failures = 0;
    DWORD whileHeld = 0;
    {
        HeldInstaller held;
        std::string problem;
        const bool verified = held.HoldVerified(path, expected, {}, &problem);
        std::printf("held and verified: %s %s\n", verified ? "yes" : "no", problem.c_str());
        if (!verified) ++failures;

        std::printf("while held:\n");
        whileHeld = RunAttacker(path);
        std::printf("  attempts that worked: %lu of 4\n", static_cast<unsigned long>(whileHeld));
        if (whileHeld != 0) ++failures;

        // Started as the setup starts it, with the hold still in place.
        const std::wstring parameters = L"ran \"" + record + L"\"";
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"runas";
        info.lpFile = path.c_str();
        info.lpParameters = parameters.c_str();
        info.nShow = SW_HIDE;
        const BOOL started = ShellExecuteExW(&info);
        std::printf("started the held file: %s (error %lu)\n", started ? "yes" : "no",
                    started ? 0ul : static_cast<unsigned long>(GetLastError()));
        if (!started) ++failures;
        if (started && info.hProcess != nullptr) {
            WaitForSingleObject(info.hProcess, INFINITE);
            CloseHandle(info.hProcess);
        }
    }
    char ran[64] = {};
    if (FILE* in = _wfopen(record.c_str(), L"rb")) {
        std::fgets(ran, sizeof ran, in);
        std::fclose(in);
    }
    std::printf("verified digest %s\nwhat ran hashed %s\n", expected.c_str(), ran);
    if (expected.empty() || expected != ran) ++failures;

    std::printf("after the hold ends:\n");
    const DWORD afterwards = RunAttacker(path);
    std::printf("  attempts that worked: %lu of 4\n", static_cast<unsigned long>(afterwards));
    if (afterwards == 0) ++failures;

    DeleteFileW(path.c_str());
    DeleteFileW(record.c_str());
    std::printf("%s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}
