/*
 * Checks the pure text side of the hand-off: building the parameters for the installer and the
 * product, filtering what goes into them, and reading the installer's progress messages. No
 * process is started and no file is touched. Where quoting matters, the built text is split again
 * by the platform's own splitter to show what the receiver gets.
 */
#include "install/InstallerCommandLine.h"
#include "install/ProgressChannel.h"
#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallerCommandLineTest, ParametersInTheirOrder) {
    InstallerParameters p;
    p.channelName = L"0123456789ABCDEF0123456789ABCDEF";
    p.installPath = L"C:\\Program Files\\Clipvane";
    p.desktopShortcut = true;
    EXPECT_EQ(BuildInstallerParameters(p),
              L"/start_mode_online /very_silent /output_progress:0123456789ABCDEF0123456789ABCDEF"
              L" /desktop /install_path\"C:\\Program Files\\Clipvane\"");
    p.desktopShortcut = false;
    p.option = "opt-1.2";
    p.source = "web";
    EXPECT_EQ(BuildInstallerParameters(p),
              L"/start_mode_online /very_silent /output_progress:0123456789ABCDEF0123456789ABCDEF"
              L" /install_path\"C:\\Program Files\\Clipvane\" /option:opt-1.2 /source:web");
}

// A backslash right before the closing quote would escape it and pull /option:x into the path.
// Doubled, D:\Apps\\" reads as one backslash and a real closing quote, which leaves five
// arguments.
TEST(InstallerCommandLineTest, TrailingBackslashKeepsThePathOneArgument) {
    InstallerParameters p;
    p.channelName = L"N";
    p.installPath = L"D:\\Apps\\";
    p.option = "x";
    auto args = platform::SplitCommandLineArguments(BuildInstallerParameters(p));
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[3], L"/install_pathD:\\Apps\\");
    EXPECT_EQ(args[4], L"/option:x");
}

// An empty result means the path is accepted; otherwise it is a message. A colon is fine after the
// drive letter but not later, as in C:\a:b.
TEST(InstallerCommandLineTest, InstallPathsThatCannotGoOntoACommandLine) {
    EXPECT_EQ(CheckInstallPath(L"C:\\Program Files\\Clipvane"), L"");
    EXPECT_EQ(CheckInstallPath(L"/opt/Clip vane"), L"");
    for (const wchar_t* bad :
         {L"C:\\a\"b", L"C:\\a\" /x \"", L"C:\\a|b", L"C:\\a<b", L"C:\\a>b", L"C:\\a?b", L"C:\\a*b",
          L"C:\\a\tb", L"C:\\a:b", L"", L"/opt/a\nb"}) {
        EXPECT_NE(CheckInstallPath(bad), L"") << bad;
    }
    // The message names the character that was refused.
    EXPECT_NE(CheckInstallPath(L"C:\\a\"b").find(L"\""), std::wstring::npos);
    // Each character is allowed here; the length of 300 alone causes the refusal.
    EXPECT_NE(CheckInstallPath(std::wstring(300, L'a')), L"");
}

// Letters, digits, dash, dot and underscore stay; the rest is dropped without a replacement, so "x
// y" closes up to "xy".
TEST(InstallerCommandLineTest, OptionAndSourceKeepOnlySafeCharacters) {
    EXPECT_EQ(KeepCommandSafeCharacters("Abc-1.2_x y\"z;&|$`'\\/"), "Abc-1.2_xyz");
    EXPECT_EQ(KeepCommandSafeCharacters(""), "");
    // Both bytes of each accented letter are dropped, leaving no broken UTF-8 behind.
    EXPECT_EQ(KeepCommandSafeCharacters("\xC3\xA9t\xC3\xA9"), "t");
}

TEST(InstallerCommandLineTest, ProductArguments) {
    EXPECT_EQ(BuildProductArguments(" --installmode", "", ""), " --installmode");
    EXPECT_EQ(BuildProductArguments(" --installmode --runapp", "m1", "s2"),
              " --installmode --runapp --option m1 /uimodule=m1 --module=m1 --ui-module=m1"
              " --installsource s2 /source=s2 --source=s2");
}

// The text is split at colons, empty pieces are skipped, and exactly two must remain: "pos::7"
// gives 7, while "pos:" and "a:b:c" give no value. The number must lie between 0 and 1000, and a
// piece without digits reads as 0.
TEST(InstallerCommandLineTest, ProgressTexts) {
    struct Case {
        std::string text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"pos:500", 500},       {"pos:1001", std::nullopt},
        {"500", std::nullopt},  {"a:b:c", std::nullopt},
        {"pos:", std::nullopt}, {"pos::7", 7},
        {"pos:0", 0},           {"pos:1000", 1000},
        {"pos:abc", 0},         {":pos:12:", 12},
        {"", std::nullopt},     {"pos:-5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseProgressText(c.text), c.value) << c.text;
}

}  // namespace
