/*
 * Splits command lines in one left-to-right pass with a running index. SplitRest skips blanks and
 * calls ReadArgument for each token; SplitCommandLine first cuts off the program name by simpler
 * rules and then hands over the rest from the index it reached. Text with nothing but blanks gives
 * an empty list.
 */
#include "platform/process/CommandLine.h"

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Reads one argument starting at `i` (not blank); leaves `i` after it.
std::wstring ReadArgument(const std::wstring& text, size_t& i) {
    std::wstring arg;
    bool quoted = false;
    const size_t n = text.size();
    while (i < n) {
        wchar_t c = text[i];
        if (IsBlank(c) && !quoted) break;
        if (c == L'\\') {
            size_t j = i;
            while (j < n && text[j] == L'\\') ++j;
            size_t count = j - i;
            // The length of the run matters only when a quote follows. Three backslashes and a
            // quote add one backslash and a literal quote, and the quote is consumed; two add one
            // backslash and leave j on the quote, so the next pass handles it as an ordinary
            // quote.
            if (j < n && text[j] == L'"') {
                arg.append(count / 2, L'\\');
                if (count % 2 == 1) {
                    arg += L'"';
                    ++j;
                }
            } else {
                arg.append(count, L'\\');
            }
            i = j;
        } else if (c == L'"') {
            if (quoted && i + 1 < n && text[i + 1] == L'"') {
                arg += L'"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            arg += c;
            ++i;
        }
    }
    return arg;
}

void SplitRest(const std::wstring& text, size_t i, std::vector<std::wstring>& out) {
    for (;;) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) return;
        out.push_back(ReadArgument(text, i));
    }
}

}  // namespace

std::vector<std::wstring> SplitCommandLineArguments(const std::wstring& text) {
    std::vector<std::wstring> out;
    SplitRest(text, 0, out);
    return out;
}

std::vector<std::wstring> SplitCommandLine(const std::wstring& text) {
    std::vector<std::wstring> out;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) return out;
    std::wstring program;
    if (text[i] == L'"') {
        size_t end = text.find(L'"', i + 1);
        if (end == std::wstring::npos) end = text.size();
        program = text.substr(i + 1, end - i - 1);
        i = end < text.size() ? end + 1 : end;
    } else {
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        program = text.substr(i, end - i);
        i = end;
    }
    out.push_back(program);
    SplitRest(text, i, out);
    return out;
}

}  // namespace platform
