// Splitting a command line into arguments by the Windows rules: arguments are separated
// by spaces and tabs; double quotes group; 2n backslashes before a quote give n
// backslashes and the quote groups, 2n+1 give n backslashes and a literal quote;
// backslashes not before a quote are literal; "" inside a quoted part is a literal quote.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Every token follows the argument rules (a parameters string, without a program name).
std::vector<std::wstring> SplitCommandLineArguments(const std::wstring& text);

// The first token is a program name: quotes delimit it and backslashes are literal; the
// rest follows the argument rules.
std::vector<std::wstring> SplitCommandLine(const std::wstring& text);

}  // namespace platform
