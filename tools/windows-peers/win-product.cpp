// Stand-in for the product's main executable on Windows: records its command line as it
// received it and whether it runs elevated (in the file named by DEMO_PRODUCT_RECORD),
// then ends.
#include <windows.h>

#include "PeerRecord.h"

namespace {

bool RunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL ok =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
    CloseHandle(token);
    return ok && elevation.TokenIsElevated != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring record = EnvironmentValue(L"DEMO_PRODUCT_RECORD");
    if (record.empty()) return 0;
    std::string text = "command_line=" + Utf8(GetCommandLineW()) + "\n";
    text += std::string("elevated=") + (RunsElevated() ? "1" : "0") + "\n";
    for (int i = 1; i < argc; ++i) text += "arg=" + Utf8(argv[i]) + "\n";
    return WriteRecord(record, text) ? 0 : 1;
}
