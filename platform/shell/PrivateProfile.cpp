// A reader for INI files as the private-profile functions see them: sections and keys
// compare without case, the first matching key wins, and an integer is the leading
// decimal digits of the value (optionally negative), 0 when there are none.
#include "platform/base/WidePath.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Compares byte by byte. The casts matter because tolower is undefined for negative char values,
// which UTF-8 bytes can be.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Leaves `value` untouched and returns false when nothing matches; a file that cannot be opened
// ends the same way, since the first getline fails. A section that appears twice is searched in
// both places.
bool FindValue(const std::string& file, const std::string& section, const std::string& key, std::string& value) {
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte order mark would otherwise sit before the '[' and hide a section header on
        // the first line.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            size_t close = text.find(']');
            // For "[Setup]" the bracket is at 6, so 5 characters from position 1 give "Setup". A
            // header without ']' closes the current section and opens none.
            inSection = close != std::string::npos && SameText(Trim(text.substr(1, close - 1)), section);
            continue;
        }
        size_t eq = text.find('=');
        if (!inSection || eq == std::string::npos || !SameText(Trim(text.substr(0, eq)), key)) continue;
        // Splits at the first '=' only, so "a=b=c" gives "b=c"; quotes and trailing comments stay
        // in the value.
        value = Trim(text.substr(eq + 1));
        return true;
    }
    return false;
}

}  // namespace

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
    std::string value;
    // The default covers only null arguments and a key that was not found; a key present with an
    // empty value gives 0.
    if (section == nullptr || key == nullptr || fileName == nullptr ||
        !FindValue(platform::ToUtf8(fileName), platform::ToUtf8(section), platform::ToUtf8(key), value)) {
        return static_cast<UINT>(defaultValue);
    }
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // Hexadecimal "0x" values are read as the real function reads them.
    int base = 10;
    if (value.size() > i + 1 && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Unsigned arithmetic makes large values wrap modulo 2^32 instead of overflowing a signed
    // type.
    uint32_t result = 0;
    for (; i < value.size(); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(value[i])) ? value[i] - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(value[i]))
                        ? std::tolower(static_cast<unsigned char>(value[i])) - 'a' + 10
                        : -1;
        // Stops at the first character that is no digit in the base: "12px" gives 12, and "0x1F"
        // gives 1 * 16 + 15 = 31.
        if (digit < 0) break;
        result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    // A negative value is returned as its two's complement, so "-5" becomes 0xFFFFFFFB, which
    // reads as -5 once cast to INT.
    return negative ? static_cast<UINT>(0u - result) : result;
}
