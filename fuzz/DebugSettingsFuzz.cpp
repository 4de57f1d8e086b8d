// Any text as the developers' settings file, read through the private-profile reader the
// way the setup reads it at start.
#include "app/DebugSettings.h"
#include "fuzz/FuzzInput.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string& Home() {
    static std::string home;
    return home;
}

std::string SettingsFile() { return Home() + "/Documents/QelDebugConfig.ini"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A home of our own, so the Documents folder is one we may write.
    char pattern[] = "/tmp/cv-fuzz-settings-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    Home() = pattern;
    setenv("HOME", pattern, 1);
    unsetenv("XDG_CONFIG_HOME");
    if (mkdir((Home() + "/Documents").c_str(), 0700) != 0) std::abort();
    static struct Cleanup {
        ~Cleanup() {
            unlink(SettingsFile().c_str());
            rmdir((Home() + "/Documents").c_str());
            rmdir(Home().c_str());
        }
    } cleanup;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(SettingsFile().c_str(), "wb");
    fuzz::Check(file != nullptr, "the settings file can be written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    for (const wchar_t* key : {L"setup_test_mode", L"setup_test_language", L"show_info_view",
                               L"test_token_from_cookies"}) {
        ReadDebugSetting(key);
    }
    // Keys and sections taken from the file itself reach the lookup's less common paths.
    const std::string text = fuzz::Text(data, size);
    std::wstring word;
    for (unsigned char c : text.substr(0, 64)) {
        if (c == '\n' || c == '=') break;
        word += static_cast<wchar_t>(c);
    }
    const std::string narrow = SettingsFile();  // ASCII: a folder made by mkdtemp
    const std::wstring path(narrow.begin(), narrow.end());
    GetPrivateProfileIntW(word.c_str(), L"key", 7, path.c_str());
    GetPrivateProfileIntW(L"root", word.c_str(), 7, path.c_str());
    return 0;
}
