/*
 * Keeps one count of failed checks for the whole process: Check raises it and Verdict turns it
 * into the exit code, so a probe calls Verdict last, after its final check.
 */
#include "tests/windows/ProbeCheck.h"

#include "platform/win32.h"

#include <cstdio>

namespace {

int failures = 0;

}  // namespace

void Check(bool holds, const char* what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    if (!holds) ++failures;
}

int Verdict() {
    std::printf("%s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}

std::wstring UnicodeTempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::wstring folder =
        std::wstring(temp) + L"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438 \u4e0b\u8f7d";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}
