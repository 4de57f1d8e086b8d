/*
 * Parses setup file names into an option text and a source text and compares both with a table.
 * The name is split at "_", and the first part made only of digits after the leading one is the
 * marker between the two texts; without it nothing is found. Unsafe characters and whole unsafe
 * texts are dropped on the way. Each name is tried behind folders that look like marked names
 * themselves, since only the last path part may count.
 */
#include "setup/SetupFileName.h"

#include "platform/win32.h"

#include <gtest/gtest.h>

namespace {

// When found is false, both texts are expected to be empty.
struct Case {
    const wchar_t* name;  // the file name inside the download folder
    bool found;
    const char* option;
    const char* source;
};

// Letters come out in lower case, empty parts vanish, and a later run of digits is dropped too:
// "abc_1_def_2_ghi" gives "abc" and "def_ghi". The marker alone, as in "clipvane_7", counts as
// found with both texts empty. Characters are filtered before the first one is judged, so " -a"
// becomes "-a" and is then dropped whole.
const Case kCases[] = {
    {L"clipvane_abc_def_20240426_xyz.exe", true, "abc_def", "xyz"},
    {L"clipvane_setup.exe", false, "", ""},
    {L"clipvane.exe", false, "", ""},
    {L"Clipvane_ABC_20240426_XyZ.EXE", true, "abc", "xyz"},
    {L"clipvane__abc___7__x_.exe", true, "abc", "x"},
    {L"clipvane_7.exe", true, "", ""},
    {L"clipvane_abc_1_def_2_ghi.exe", true, "abc", "def_ghi"},
    {L"clipvane_1.2.3_9_v-1.exe", true, "1.2.3", "v-1"},
    {L"clipvane_abc_007", true, "abc", ""},
    // Only plain decimal digits make a marker.
    {L"clipvane_abc_+5_x.exe", false, "", ""},
    {L"clipvane_abc_ 7_x.exe", false, "", ""},
    {L"clipvane_abc_1e3_x.exe", false, "", ""},
    {L"clipvane_abc_0x10_x.exe", false, "", ""},
    {L"clipvane_abc_-1_x.exe", false, "", ""},
    {L"clipvane_abc_\xFF11\xFF12_x.exe", false, "", ""},  // full-width digits
    // What could break a command line is dropped; a part left empty goes.
    {L"clipvane_a\"b_1_c d&e%f.exe", true, "ab", "cdef"},
    {L"clipvane_&&_1_ok.exe", true, "", "ok"},
    {L"clipvane_x\" -evil:\"1_3_y.exe", true, "x-evil1", "y"},
    {L"clipvane_\x00FCn\x00EF_1_\x4E2D\x6587.exe", true, "n", ""},
    {L"clipvane_$(cmd)_1_`id`;|.exe", true, "cmd", "id"},
    // A text that would stand alone as a switch (or a relative path) is dropped whole.
    {L"clipvane_--no-sandbox_1_x.exe", true, "", "x"},
    {L"clipvane_abc_1_-x.exe", true, "abc", ""},
    {L"clipvane_.hidden_1_..x.exe", true, "", ""},
    {L"clipvane_ -a_1_&.b.exe", true, "", ""},
    {L"clipvane_a-b_1_x.-y.exe", true, "a-b", "x.-y"},
};

}  // namespace

TEST(SetupFileNameTest, MarksFromTheFileName) {
    // Both folders contain a part of digits, so a parser that read the whole path would find a
    // marker even in "clipvane.exe".
    const std::wstring folder = std::wstring(L"downloads_2024") + platform::kPathSeparator +
                                L"my_5_dir" + platform::kPathSeparator;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "case index " << (&c - kCases));
        SetupFileMarks marks = ParseSetupFileName(folder + c.name);
        EXPECT_EQ(marks.found, c.found);
        EXPECT_EQ(marks.option, c.option);
        EXPECT_EQ(marks.source, c.source);
    }
}

TEST(SetupFileNameTest, TheFolderNeverCounts) {
    const std::wstring sep(1, platform::kPathSeparator);
    EXPECT_FALSE(ParseSetupFileName(sep + L"a_1_b" + sep + L"clipvane.exe").found);
    EXPECT_FALSE(ParseSetupFileName(L"").found);
    // The only dot is in the folder's name. Taking it for the start of an extension would cut off
    // the file name and lose the "x".
    SetupFileMarks marks = ParseSetupFileName(sep + L"a_1_b.d" + sep + L"clipvane_x_2");
    EXPECT_TRUE(marks.found);
    EXPECT_EQ(marks.option, "x");
}
