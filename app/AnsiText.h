// Conversions between narrow texts (of the ANSI code page, or UTF-8) and wide texts.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
// Paths travel as UTF-8 where a narrow text must carry them, so that no name outside the
// ANSI code page is lost on the way to a wide-character call.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
