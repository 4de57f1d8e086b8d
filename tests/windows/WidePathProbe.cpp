// Paths outside the ANSI code page on real Win32: a file whose folder and name are
// Cyrillic and Chinese is hashed, and a log archive is written beside it from it. A
// path that went through the ANSI code page on its way to the system would name no file
// (its letters become "?"). Prints what it found; exit 0 when all holds.
#include "app/AnsiText.h"
#include "install/FileDigest.h"
#include "platform/win32.h"
#include "stats/LogArchive.h"
#include "tests/windows/ProbeCheck.h"

#include <cstdio>
#include <string>

int wmain() {
    const std::wstring folder = UnicodeTempFolder();
    const std::wstring file =
        folder + L"\\\u0443\u0441\u0442\u0430\u043d\u043e\u0432\u0449\u0438\u043a.log";
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(out, "abc", 3, &written, nullptr);
    CloseHandle(out);
    std::printf("ANSI code page %u; the file's name there: %s\n", GetACP(),
                WideToAnsi(file).c_str());

    const std::string digest = Md5HexOfFile(file);
    std::printf("digest: %s\n", digest.c_str());
    Check(digest == "900150983CD24FB0D6963F7D28E17F72", "the file is hashed by its wide name");

    const std::wstring zip = folder + L"\\\u0430\u0440\u0445\u0438\u0432.zip";
    const bool made = LogArchive::Create(WideToUtf8(zip), {{WideToUtf8(file), "install.log"}});
    Check(made, "the archive takes the file");
    Check(GetFileAttributesW(zip.c_str()) != INVALID_FILE_ATTRIBUTES,
          "the archive lies under its wide name");
    DeleteFileW(zip.c_str());
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
    return Verdict();
}
