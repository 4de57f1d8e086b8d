/*
 * Checks JFile on real files in temporary folders. Open takes a wide path and a flag word, which
 * ModeText turns into mode letters; the read, write and position calls then work on the open file.
 * Tests that write let the JFile go out of scope before they read the file back, so they compare
 * what is left on disk once the object is gone.
 */
#include "install/JFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using testsupport::ReadFile;
using testsupport::Exists;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;

namespace {

TEST(JFileTest, ModeTextFollowsTheFlags) {
    // In this table 0x1 gives r, 0x2 gives w, 0x100 adds t and 0x200 adds b. With both kinds set,
    // as in 0x301, text wins. 0x103 becomes "at", not "wrt", while 0x203 stays "wrb".
    struct Case {
        unsigned flags;
        const wchar_t* mode;
    } cases[] = {
        {0x201, L"rb"},  {0x202, L"wb"}, {0x103, L"at"}, {0x101, L"rt"}, {0x102, L"wt"},
        {0x203, L"wrb"}, {0x301, L"rt"}, {0x1, L"r"},    {0x3, L"wr"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mode, JFile::ModeText(c.flags)) << std::hex << c.flags;
}

TEST(JFileTest, MissingFileForReadingFailsWithMinusOne) {
    TempDir dir;
    JFile file;
    EXPECT_FALSE(file.Open(Wide(dir / "missing/file.bin"), 0x201));
    EXPECT_EQ(-1, file.LastError());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(Exists(dir / "missing"));
}

TEST(JFileTest, WritingInAMissingFolderCreatesTheChain) {
    TempDir dir;
    std::string path = dir / "a/b/c/file.bin";
    {
        JFile file;
        ASSERT_TRUE(file.Open(Wide(path), 0x202));
        EXPECT_EQ(0, file.LastError());
        EXPECT_EQ(5, file.Write("hello", 5));
    }
    EXPECT_EQ("hello", ReadFile(path));
}

TEST(JFileTest, AppendTextKeepsWhatIsThere) {
    TempDir dir;
    std::string path = dir / "Log/install.log";
    for (const char* line : {"one\n", "two\n"}) {
        JFile file;
        ASSERT_TRUE(file.Open(Wide(path), 0x103));
        file.Write(line, 4);
    }
    EXPECT_EQ("one\ntwo\n", ReadFile(path));
}

TEST(JFileTest, PositionAndLength) {
    TempDir dir;
    std::string path = dir / "data.bin";
    WriteFile(path, "0123456789");
    JFile file;
    ASSERT_TRUE(file.Open(Wide(path), 0x201));
    EXPECT_EQ(0, file.Seek(4, SEEK_SET));
    // Measuring the length must not move the position: Tell still answers 4 afterwards, and the
    // read then starts at the digit 4.
    EXPECT_EQ(10u, file.GetLength());
    EXPECT_EQ(4, file.Tell());
    char buffer[3];
    EXPECT_EQ(3, file.Read(buffer, 3));
    EXPECT_EQ("456", std::string(buffer, 3));
    EXPECT_EQ(0, file.SeekToEnd());
    EXPECT_EQ(10, file.Tell());
    EXPECT_EQ(-1, file.Read(nullptr, 3));
    file.Close();
    EXPECT_EQ(~0ull, file.GetLength());
    EXPECT_EQ(-1, file.Tell());
    EXPECT_EQ(-1, file.Read(buffer, 3));
    EXPECT_EQ(-1, file.Seek(0, SEEK_SET));
}

}  // namespace
