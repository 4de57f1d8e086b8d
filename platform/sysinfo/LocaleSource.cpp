/*
 * Answers questions about a locale by reading its glibc source file as plain text.
 * IdentificationField checks the name before joining it to the folder, scans the file line by line
 * for the field inside its section, and passes the quoted value through DecodeSymbols. Nothing is
 * cached, so each lookup opens the file again, and a refused name, an unreadable file and a
 * missing field all end as an empty string.
 */
#include "platform/sysinfo/LocaleSource.h"

#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

// Appends one code point as one to four bytes, six bits to each trailing byte: 0xE5 becomes C3 A5.
// The caller keeps the code at or below 0x10FFFF.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Locale names are plain words: nothing that could leave the folder.
bool IsLocaleName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '@' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The text between the first and the last double quote of a line.
std::string QuotedValue(const std::string& line) {
    size_t first = line.find('"');
    size_t last = line.rfind('"');
    // A single quote makes both positions equal, which also counts as no value.
    if (first == std::string::npos || last <= first) return std::string();
    return line.substr(first + 1, last - first - 1);
}

}  // namespace

std::string LocaleSource::Folder() { return "/usr/share/i18n/locales"; }

std::string LocaleSource::DecodeSymbols(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t close = text.find('>', i);
        // The distance to '>' covers "<U" plus the digits, so 6 to 10 admits four to eight digits;
        // "<U00E5>" gives 6.
        if (text.compare(i, 2, "<U") == 0 && close != std::string::npos && close - i >= 6 &&
            close - i <= 10) {
            const std::string digits = text.substr(i + 2, close - i - 2);
            char* end = nullptr;
            unsigned long code = std::strtoul(digits.c_str(), &end, 16);
            // Digits that don't parse to the end leave the '<' to be copied as ordinary text.
            if (end != nullptr && *end == 0 && code <= 0x10FFFF) {
                AppendUtf8(out, code);
                // The loop's own increment then steps past the '>'.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string LocaleSource::IdentificationField(const std::string& locale, const std::string& field) {
    if (!IsLocaleName(locale)) return std::string();
    std::ifstream in(Folder() + "/" + locale);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        if (text.compare(0, 17, "LC_IDENTIFICATION") == 0) {
            inSection = true;
        } else if (text.compare(0, 21, "END LC_IDENTIFICATION") == 0) {
            // Stopping here keeps a like-named keyword of a later section from matching.
            break;
        } else if (inSection && text.compare(0, field.size(), field) == 0 &&
                   text.size() > field.size() &&
                   (text[field.size()] == ' ' || text[field.size()] == '\t')) {
            return DecodeSymbols(QuotedValue(text));
        }
    }
    return std::string();
}

}  // namespace platform
