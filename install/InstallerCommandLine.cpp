/*
 * Filters texts and assembles the two command lines. BuildInstallerParameters inserts its option
 * and source as they are given and relies on checks made before the call, while
 * BuildProductArguments reduces both texts itself. CheckInstallPath changes nothing; it only
 * answers with a message or an empty text.
 */
#include "install/InstallerCommandLine.h"

#include "platform/win32.h"

#include <cwchar>

namespace {

bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::wstring Widen(const std::string& text) {
    std::wstring out;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9,
    // where char is signed.
    for (char c : text) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

}  // namespace

// A colon is part of a path only as a drive ("C:") at its start.
bool IsForbiddenInPath(const std::wstring& path, size_t index) {
    wchar_t c = path[index];
    if (c < 32) return true;
    if (c == L':') {
        // The colon of "C:\a" is at index 1 after a letter and passes; the second one in "C:\a:b",
        // at index 4, is refused.
        return !(index == 1 &&
                 ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')));
    }
    return std::wcschr(L"\"<>|?*", c) != nullptr;
}

std::string KeepCommandSafeCharacters(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_') out += c;
    }
    return out;
}

bool ReadsAsSwitch(const std::string& text) {
    return !text.empty() && (text[0] == '-' || text[0] == '/' || text[0] == '.');
}

std::string CommandLineText(const std::string& text) {
    // Tested before filtering as well, because the filter removes "/": "/x" would otherwise come
    // out as a harmless-looking "x".
    if (ReadsAsSwitch(text)) return std::string();
    std::string kept = KeepCommandSafeCharacters(text);
    // Filtering can bring a switch character to the front: "+-x" passes the first test, is reduced
    // to "-x" and is dropped here.
    return ReadsAsSwitch(kept) ? std::string() : kept;
}

std::wstring CheckInstallPath(const std::wstring& installPath) {
    if (installPath.empty()) return L"Please choose an installation folder.";
    // Room is left for the product's own file names inside the folder.
    if (installPath.size() >= MAX_PATH - 20) {
        return L"The installation folder path is too long. Please choose a shorter folder.";
    }
    for (size_t i = 0; i < installPath.size(); ++i) {
        if (IsForbiddenInPath(installPath, i)) {
            std::wstring shown = installPath[i] < 32 ? std::wstring(L"a control character")
                                                     : std::wstring(L"\"") + installPath[i] + L"\"";
            return L"The installation folder cannot contain " + shown +
                   L". Folder names cannot hold any of \\ / : * ? \" < > |. Please choose another "
                   L"folder.";
        }
    }
    return std::wstring();
}

std::wstring BuildInstallerParameters(const InstallerParameters& parameters) {
    std::wstring text =
        L"/start_mode_online /very_silent /output_progress:" + parameters.channelName;
    if (parameters.desktopShortcut) text += L" /desktop";
    size_t trailing = 0;
    // A backslash right before a quote would escape it when the line is split into arguments. For
    // "C:\Apps\" one is counted and one more added, giving /install_path"C:\Apps\\". The size test
    // ends the loop for a path made of backslashes alone.
    while (trailing < parameters.installPath.size() &&
           parameters.installPath[parameters.installPath.size() - 1 - trailing] == L'\\') {
        ++trailing;
    }
    text += L" /install_path\"" + parameters.installPath + std::wstring(trailing, L'\\') + L"\"";
    if (!parameters.option.empty()) text += L" /option:" + Widen(parameters.option);
    if (!parameters.source.empty()) text += L" /source:" + Widen(parameters.source);
    return text;
}

std::string BuildProductArguments(const std::string& arguments, const std::string& rawOption,
                                  const std::string& rawSource) {
    const std::string option = CommandLineText(rawOption);
    const std::string source = CommandLineText(rawSource);
    std::string text = arguments;
    // A text reduced to nothing leaves out its whole group of switches, so none appears without a
    // value.
    if (!option.empty()) {
        text += " --option " + option + " /uimodule=" + option + " --module=" + option +
                " --ui-module=" + option;
    }
    if (!source.empty()) {
        text += " --installsource " + source + " /source=" + source + " --source=" + source;
    }
    return text;
}
