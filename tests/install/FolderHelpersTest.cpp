/*
 * Exercises folder creation, tree deletion and path joining against a real temporary folder. Each
 * test builds its own TempDir, so no state passes between them, and checks both the returned bool
 * or text and what is then on disk.
 */
#include "install/FolderHelpers.h"
#include "platform/win32.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using testsupport::Exists;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;

namespace {

TEST(FolderHelpersTest, CreateDirectoriesMakesEveryPrefix) {
    TempDir dir;
    EXPECT_TRUE(CreateDirectories(Wide(dir / "x/y/z")));
    EXPECT_TRUE(Exists(dir / "x/y/z"));
    EXPECT_TRUE(CreateDirectories(Wide(dir / "x/y/z")));  // existing folders are fine
    EXPECT_TRUE(CreateDirectories(Wide(dir / "p/q/")));
    EXPECT_TRUE(Exists(dir / "p/q"));
    EXPECT_TRUE(CreateParentDirectories(Wide(dir / "m/n/file.txt")));
    EXPECT_TRUE(Exists(dir / "m/n"));
    EXPECT_FALSE(Exists(dir / "m/n/file.txt"));
}

TEST(FolderHelpersTest, PathsLongerThanMaxPathAreRefusedUntouched) {
    TempDir dir;
    std::string base = dir / "first/";
    // The padding brings the path to exactly 261 characters, one past MAX_PATH (260), whatever the
    // length of the temporary folder's own path.
    std::string path = base + std::string(MAX_PATH + 1 - base.size(), 'd');
    ASSERT_EQ(261u, path.size());
    EXPECT_FALSE(CreateDirectories(Wide(path)));
    // The missing parent shows that the length is checked before the first prefix is made, so a
    // refusal leaves no half-built tree.
    EXPECT_FALSE(Exists(dir / "first"));
    std::string fits = path.substr(0, MAX_PATH);
    EXPECT_TRUE(CreateDirectories(Wide(fits)));
    EXPECT_TRUE(Exists(fits));
}

TEST(FolderHelpersTest, DeleteFolderTreeRemovesEverything) {
    TempDir dir;
    std::string root = dir / "tree";
    WriteFile(root + "/a.txt", "a");
    WriteFile(root + "/sub/b.txt", "b");
    WriteFile(root + "/sub/deeper/c.txt", "c");
    EXPECT_TRUE(DeleteFolderTree(Wide(root)));
    EXPECT_FALSE(Exists(root));
    // A folder that does not exist counts as a failure, not as already deleted.
    EXPECT_FALSE(DeleteFolderTree(Wide(dir / "never-there")));
    WriteFile(root + "/d.txt", "d");
    EXPECT_TRUE(DeleteFolderTree(Wide(root + "/")));  // a trailing separator is fine too
    EXPECT_FALSE(Exists(root));
}

TEST(FolderHelpersTest, AppendPathPutsOneSeparatorBetween) {
    const std::wstring sep(1, platform::kPathSeparator);
    EXPECT_EQ(L"a" + sep + L"b", AppendPath(L"a", L"b"));
    EXPECT_EQ(L"a" + sep + L"b", AppendPath(L"a" + sep, L"b"));
    EXPECT_EQ(L"a" + sep + L"b", AppendPath(L"a", sep + L"b"));
    // 200 + 1 + 100 characters exceed MAX_PATH; the result is empty rather than a cut-off path
    // that would name another folder.
    EXPECT_EQ(L"", AppendPath(std::wstring(200, L'a'), std::wstring(100, L'b')));
}

}  // namespace
