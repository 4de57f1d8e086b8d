#include "setup/SetupFileName.h"

#include "app/ILog.h"
#include "install/InstallerCommandLine.h"
#include "platform/win32.h"

#include <vector>

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The file name without folder and extension.
std::wstring BaseName(const std::wstring& path) {
    size_t slash = path.find_last_of(std::wstring(1, platform::kPathSeparator) + L"/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

std::vector<std::wstring> SplitParts(const std::wstring& name) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        size_t end = name.find(L'_', start);
        std::wstring part = name.substr(start, end == std::wstring::npos ? end : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return parts;
}

// Decimal digits and nothing else: no sign, no blank, no exponent, no hexadecimal.
bool IsMarker(const std::wstring& part) {
    for (wchar_t c : part) {
        if (!IsDigit(c)) return false;
    }
    return !part.empty();
}

// Lower case, then the command lines' own rule. Only ASCII is looked at: a wide
// character must not pass as the ASCII one that its low byte happens to be.
std::string KeepSafe(const std::wstring& part) {
    std::string ascii;
    for (wchar_t c : part) {
        if (c > 0 && c < 0x80)
            ascii += static_cast<char>(c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c);
    }
    return KeepCommandSafeCharacters(ascii);
}

// A text that would stand alone as a switch on the product's command line goes whole,
// for the statistics as well.
void DropSwitch(std::string& text, const char* what) {
    if (!ReadsAsSwitch(text)) return;
    WriteLog("%s text dropped: \"%s\" reads as a switch.\n", what, text.c_str());
    text.clear();
}

void Join(std::string& text, const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += '_';
    text += part;
}

}  // namespace

SetupFileMarks ParseSetupFileName(const std::wstring& modulePath) {
    SetupFileMarks marks;
    std::vector<std::wstring> parts = SplitParts(BaseName(modulePath));
    if (parts.size() < 2) return marks;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (IsMarker(parts[i])) {
            marks.found = true;
        } else {
            Join(marks.found ? marks.source : marks.option, KeepSafe(parts[i]));
        }
    }
    if (!marks.found) marks.option.clear(), marks.source.clear();
    DropSwitch(marks.option, "Option");
    DropSwitch(marks.source, "Source");
    return marks;
}
