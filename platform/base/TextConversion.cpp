// CP_ACP and CP_UTF8 are both UTF-8 here; wide text is UTF-32 wchar_t.
#include "platform/win32.h"

#include <string>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// A negative count means the text ends at its null, and the null is counted so that it is
// converted too: "ab" with -1 gives 3, while "ab" with 2 gives 2 and no null reaches the output.
size_t TextLength(LPCSTR text, int count) {
    return count < 0 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(count);
}

size_t TextLength(LPCWSTR text, int count) {
    return count < 0 ? std::char_traits<wchar_t>::length(text) + 1 : static_cast<size_t>(count);
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives U+FFFD.
wchar_t DecodeOne(const unsigned char* text, size_t length, size_t& i) {
    unsigned char lead = text[i++];
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow. 0x80 to 0xC1 give -1: they are
    // continuation bytes or leads that could only start an overlong form. 0xF5 and above fall into
    // the 0xE0 branch here, so the next line has to reject them itself.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5) return kReplacement;
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. E2 82 AC runs 0x2, 0x82, 0x20AC.
    uint32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it afresh. The lead already
        // was, so each call moves i forward.
        if (i >= length || (text[i] & 0xC0) != 0x80) return kReplacement;
        code = code << 6 | (text[i++] & 0x3F);
    }
    bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    return static_cast<wchar_t>(code);
}

// Writes one to four bytes, so out needs room for four. Surrogates and values above 0x10FFFF
// become U+FFFD, as in decoding.
size_t EncodeOne(uint32_t code, char* out) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | code >> 6);
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | code >> 12);
        out[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | code >> 18);
    out[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

}  // namespace

// The code page and flags are ignored. With outCount 0 nothing is written and the result is the
// size needed, in wide characters. A buffer that is too small gives 0, although the characters
// that fitted are already in it.
int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int count, LPWSTR out, int outCount) {
    if (text == nullptr || count == 0 || outCount < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t length = TextLength(text, count);
    size_t written = 0;
    for (size_t i = 0; i < length;) {
        wchar_t c = DecodeOne(bytes, length, i);
        if (outCount > 0) {
            if (written >= static_cast<size_t>(outCount)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            out[written] = c;
        }
        ++written;
    }
    return static_cast<int>(written);
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR text, int count, LPSTR out, int outCount, LPCSTR,
                        LPBOOL usedDefault) {
    if (usedDefault != nullptr) *usedDefault = FALSE;
    if (text == nullptr || count == 0 || outCount < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = TextLength(text, count);
    size_t written = 0;
    char buffer[4];
    for (size_t i = 0; i < length; ++i) {
        size_t n = EncodeOne(static_cast<uint32_t>(text[i]), buffer);
        if (outCount > 0) {
            // A character is encoded into the local buffer first, so out receives it whole or not
            // at all: a two-byte character with one byte left fails here.
            if (written + n > static_cast<size_t>(outCount)) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            for (size_t k = 0; k < n; ++k) out[written + k] = buffer[k];
        }
        written += n;
    }
    return static_cast<int>(written);
}
