// Conversions between the ANSI code page's narrow texts and wide texts.
#pragma once

#include <string>

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
