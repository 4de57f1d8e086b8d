// One rule for the option and source texts, wherever they go: what the setup's file name
// gives reaches the installer's and the product's command lines unchanged, and "_" is
// as safe there as "-" and ".".
#include "install/InstallerCommandLine.h"
#include "setup/SetupFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns each byte into one wide character, which keeps the text intact only for plain ASCII, as
// the case texts here are.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

TEST(OptionTextRuleTest, TheFileNamesTextsPassEveryCommandLineUnchanged) {
    struct Case {
        const wchar_t* name;
        const char* option;
        const char* source;
    } cases[] = {
        {L"clipvane_abc_def_20240426_xyz.exe", "abc_def", "xyz"},
        {L"clipvane_a_b_c_1_d_e.exe", "a_b_c", "d_e"},
        {L"clipvane_v-1.2_3_web-x.exe", "v-1.2", "web-x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case index " << (&c - cases));
        // In the second case "1" is the first part made of digits alone, so it is the marker:
        // "a_b_c" before it becomes the option and "d_e" after it the source, each with its "_"
        // kept.
        SetupFileMarks marks = ParseSetupFileName(c.name);
        ASSERT_TRUE(marks.found);
        EXPECT_EQ(marks.option, c.option);
        EXPECT_EQ(marks.source, c.source);
        // A parsed text must already consist of allowed characters, so another pass of the filter
        // changes nothing.
        EXPECT_EQ(KeepCommandSafeCharacters(marks.option), marks.option);
        EXPECT_EQ(KeepCommandSafeCharacters(marks.source), marks.source);

        InstallerParameters parameters;
        parameters.channelName = L"CHANNEL";
        parameters.installPath = L"C:\\Clipvane";
        parameters.option = KeepCommandSafeCharacters(marks.option);
        parameters.source = KeepCommandSafeCharacters(marks.source);
        const std::wstring installer = BuildInstallerParameters(parameters);
        // Both switches are searched for as one string, so a changed text, another order or
        // anything between them fails, while the rest of the line stays free.
        EXPECT_NE(installer.find(L" /option:" + Widen(c.option) + L" /source:" + Widen(c.source)),
                  std::wstring::npos)
            << std::string(installer.begin(), installer.end());

        const std::string option = c.option, source = c.source;
        // The whole line is compared here. The option goes out under four switches and the source
        // under three, and the leading part is kept as given.
        EXPECT_EQ(BuildProductArguments(" --installmode", marks.option, marks.source),
                  " --installmode --option " + option + " /uimodule=" + option +
                      " --module=" + option + " --ui-module=" + option + " --installsource " +
                      source + " /source=" + source + " --source=" + source);
    }
}

// Whoever calls it, the product's command line gets only the safe characters.
TEST(OptionTextRuleTest, TheProductsArgumentsApplyTheRuleThemselves) {
    EXPECT_EQ(BuildProductArguments(" --installmode", "a_b\" & c", "x;y_z"),
              " --installmode --option a_bc /uimodule=a_bc --module=a_bc --ui-module=a_bc"
              " --installsource xy_z /source=xy_z --source=xy_z");
    // A text with no allowed character left takes its switches with it: none is written with an
    // empty value.
    EXPECT_EQ(BuildProductArguments(" --installmode", "\"&|", "`$`"), " --installmode");
}

}  // namespace
