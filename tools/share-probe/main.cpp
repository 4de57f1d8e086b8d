// share-probe open PATH ACCESS SHARE    CreateFileW (ACCESS and SHARE from the letters
//                                       r, w, d, or "-" for none); closes again
// share-probe hold PATH ACCESS SHARE    the same, then prints "held" and keeps the handle
//                                       until its standard input ends
// share-probe write PATH TEXT           _wfopen(PATH, "wb") and writes TEXT
// share-probe rename FROM TO            MoveFileExW, replacing TO
// share-probe delete PATH               DeleteFileW
// Prints "ok", or "error N" with the system error (errno for write); exits 0 on success.
#include "platform/win32.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring Wide(const char* text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

DWORD Letters(const char* text, DWORD read, DWORD write, DWORD remove) {
    DWORD bits = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == 'r') bits |= read;
        if (*p == 'w') bits |= write;
        if (*p == 'd') bits |= remove;
    }
    return bits;
}

int Report(bool ok, unsigned long error) {
    if (ok) {
        std::printf("ok\n");
    } else {
        std::printf("error %lu\n", error);
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}

HANDLE Open(char** argv) {
    return CreateFileW(Wide(argv[2]).c_str(), Letters(argv[3], GENERIC_READ, GENERIC_WRITE, DELETE),
                       Letters(argv[4], FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE),
                       nullptr, OPEN_ALWAYS, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "open" || command == "hold") && argc == 5) {
        HANDLE file = Open(argv);
        if (file == INVALID_HANDLE_VALUE) return Report(false, GetLastError());
        if (command == "hold") {
            std::printf("held\n");
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
        }
        CloseHandle(file);
        return Report(true, 0);
    }
    if (command == "write" && argc == 4) {
        FILE* file = _wfopen(Wide(argv[2]).c_str(), L"wb");
        if (file == nullptr) return Report(false, static_cast<unsigned long>(errno));
        bool ok = std::fwrite(argv[3], 1, std::strlen(argv[3]), file) == std::strlen(argv[3]);
        return Report(std::fclose(file) == 0 && ok, static_cast<unsigned long>(errno));
    }
    if (command == "rename" && argc == 4) {
        BOOL ok =
            MoveFileExW(Wide(argv[2]).c_str(), Wide(argv[3]).c_str(), MOVEFILE_REPLACE_EXISTING);
        return Report(ok != FALSE, GetLastError());
    }
    if (command == "delete" && argc == 3) {
        BOOL ok = DeleteFileW(Wide(argv[2]).c_str());
        return Report(ok != FALSE, GetLastError());
    }
    std::fprintf(stderr,
                 "usage: share-probe open|hold PATH ACCESS SHARE | write PATH TEXT | "
                 "rename FROM TO | delete PATH\n");
    return 2;
}
