/*
 * Sets environment variables, asks SHGetFolderPathW for folders through one helper and compares
 * the paths as UTF-8, so that a failed call appears in the comparison as its own text.
 */
#include "platform/base/WidePath.h"
#include "platform/win32.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

std::string Folder(int csidl) {
    wchar_t path[MAX_PATH] = {0};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return "<failed>";
    return platform::ToUtf8(path);
}

}  // namespace

TEST(KnownFoldersTest, ProgramFilesFollowsTheSettingWhenAbsolute) {
    struct Case {
        const char* setting;
        const char* expected;
    } cases[] = {{"/srv/programs", "/srv/programs"}, {"relative/dir", "/opt"}, {"", "/opt"}};
    for (const Case& c : cases) {
        ScopedEnv setting("WIN32_STANDIN_PROGRAM_FILES", c.setting);
        EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), c.expected) << c.setting;
        EXPECT_EQ(Folder(CSIDL_PROGRAM_FILESX86), c.expected) << c.setting;
    }
}

TEST(KnownFoldersTest, UserFoldersLiveInHome) {
    TempDir home;
    ScopedEnv homeSetting("HOME", home.Path());
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(Folder(CSIDL_PERSONAL), home / "Documents");
    EXPECT_EQ(Folder(CSIDL_APPDATA), home / ".config");
    WriteFile(home / "user-dirs.dirs", "");
    // The empty setting above falls back to .config in the home folder. Now the home folder itself
    // is the configuration directory, so the user-dirs.dirs in it counts, and its $HOME/Docs entry
    // replaces the default Documents.
    ScopedEnv config2("XDG_CONFIG_HOME", home.Path());
    WriteFile(home / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(Folder(CSIDL_PERSONAL), home / "Docs");
}
