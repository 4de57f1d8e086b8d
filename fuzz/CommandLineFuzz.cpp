// Command lines split by the Windows rules, and the elevated installer's parameters
// built from a user's folder and split again: every folder that passes the check comes
// back as exactly one argument, unchanged.
#include "fuzz/FuzzInput.h"
#include "install/InstallerCommandLine.h"
#include "platform/process/CommandLine.h"

namespace {

// Bytes above 0x7F become characters beyond Latin-1, so wide text is exercised too.
std::wstring Widen(const std::string& text) {
    std::wstring out;
    for (unsigned char c : text) out += static_cast<wchar_t>(c < 0x80 ? c : 0x380 + c);
    return out;
}

void CheckSplitting(const std::wstring& text) {
    size_t total = 0;
    for (const auto& arg : platform::SplitCommandLineArguments(text)) total += arg.size();
    fuzz::Check(total <= text.size(), "arguments are never longer than the line");
    auto words = platform::SplitCommandLine(text);
    if (text.find_first_of(L"\"\\") != std::wstring::npos) return;
    // Without quotes and backslashes, splitting is cutting at blanks.
    std::vector<std::wstring> cut;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(L" \t", i);
        if (start == std::wstring::npos) break;
        size_t end = text.find_first_of(L" \t", start);
        if (end == std::wstring::npos) end = text.size();
        cut.push_back(text.substr(start, end - start));
        i = end;
    }
    fuzz::Check(words == cut, "a plain line is cut at blanks");
    fuzz::Check(platform::SplitCommandLineArguments(text) == cut, "plain arguments cut at blanks");
}

void CheckInstallerParameters(const std::vector<std::string>& parts) {
    InstallerParameters p;
    p.channelName = L"0123456789ABCDEF0123456789ABCDEF";
    p.installPath = Widen(parts[0]);
    if (!CheckInstallPath(p.installPath).empty()) return;
    p.desktopShortcut = parts.size() % 2 == 0;
    if (parts.size() > 1) p.option = KeepCommandSafeCharacters(parts[1]);
    if (parts.size() > 2) p.source = KeepCommandSafeCharacters(parts[2]);

    std::vector<std::wstring> expected = {L"/start_mode_online", L"/very_silent",
                                          L"/output_progress:" + p.channelName};
    if (p.desktopShortcut) expected.push_back(L"/desktop");
    expected.push_back(L"/install_path" + p.installPath);
    if (!p.option.empty()) expected.push_back(L"/option:" + Widen(p.option));
    if (!p.source.empty()) expected.push_back(L"/source:" + Widen(p.source));
    fuzz::Check(platform::SplitCommandLineArguments(BuildInstallerParameters(p)) == expected,
                "the installer's parameters split back into what was put in");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    CheckSplitting(Widen(text));
    CheckInstallerParameters(fuzz::Parts(text));
    return 0;
}
