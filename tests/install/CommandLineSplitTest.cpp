#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const wchar_t* text;
    std::vector<std::wstring> expected;
};

TEST(CommandLineSplitTest, ArgumentsFollowTheWindowsRules) {
    const SplitCase cases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"a b\tc", {L"a", L"b", L"c"}},
        {L"\"a b\" c", {L"a b", L"c"}},
        {L"/install_path\"C:\\Program Files\\Clipvane\"",
         {L"/install_path"
          "C:\\Program Files\\Clipvane"}},
        {L"a\\\\b", {L"a\\\\b"}},        // backslashes not before a quote stay
        {L"a\\\"b", {L"a\"b"}},          // 1 backslash + quote: literal quote
        {L"a\\\\\"b c\"", {L"a\\b c"}},  // 2 backslashes + quote: one backslash, quote groups
        {L"a\\\\\\\"b", {L"a\\\"b"}},    // 3 backslashes + quote: one backslash, literal quote
        {L"\"C:\\Dir\\\\\" next",
         {L"C:\\Dir\\", L"next"}},                     // doubled trailing backslash keeps the quote
        {L"\"C:\\Dir\\\" next", {L"C:\\Dir\" next"}},  // a single one escapes it
        {L"\"\" x", {L"", L"x"}},                      // empty argument
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"\"a\"\"b\"", {L"a\"b"}},  // "" inside quotes: a literal quote
        {L"\"open", {L"open"}},      // unterminated quote runs to the end
        {L"x\"y z\"w", {L"xy zw"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::SplitCommandLineArguments(c.text), c.expected) << "text: " << c.text;
    }
}

TEST(CommandLineSplitTest, ProgramNameTakesQuotesWithoutEscapes) {
    EXPECT_EQ(platform::SplitCommandLine(L"\"C:\\Program Files\\app.exe\" --a \"b c\""),
              (std::vector<std::wstring>{L"C:\\Program Files\\app.exe", L"--a", L"b c"}));
    EXPECT_EQ(platform::SplitCommandLine(L"C:\\dir\\app.exe x"),
              (std::vector<std::wstring>{L"C:\\dir\\app.exe", L"x"}));
    EXPECT_EQ(platform::SplitCommandLine(L"\"C:\\dir\\\" x"),
              (std::vector<std::wstring>{L"C:\\dir\\", L"x"}));
}

}  // namespace
