/*
 * Checks where the debug settings are looked for and how single keys are read, using a temporary
 * home folder in place of the user's own.
 */
#include "app/DebugSettings.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class DebugSettingsTest : public ::testing::Test {
protected:
    // Must be declared before the two environment guards: they take their paths from it, and
    // reverse destruction restores the variables before the folder goes.
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / ".config"};
};

}  // namespace

TEST_F(DebugSettingsTest, FileLivesInTheDocumentsFolder) {
    EXPECT_EQ(DebugSettingsPath(),
              std::filesystem::path(home / "Documents/QelDebugConfig.ini").wstring());
    // Written after the first lookup, so the second check also proves that the documents folder is
    // determined anew on each call.
    WriteFile(home / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(DebugSettingsPath(),
              std::filesystem::path(home / "Papers/QelDebugConfig.ini").wstring());
}

TEST_F(DebugSettingsTest, KeysOfSectionRootAreReadOnlyFromAnExistingFile) {
    EXPECT_EQ(ReadDebugSetting(L"setup_test_mode"), 0);
    WriteFile(home / "Documents/QelDebugConfig.ini",
              "[other]\nshow_info_view=7\n[root]\nsetup_test_mode=1\nsetup_test_language=1041\n");
    EXPECT_EQ(ReadDebugSetting(L"setup_test_mode"), 1);
    EXPECT_EQ(ReadDebugSetting(L"setup_test_language"), 1041);
    // The key exists with the value 7, but under [other]; outside [root] it reads as 0, just like
    // an absent key.
    EXPECT_EQ(ReadDebugSetting(L"show_info_view"), 0);
    EXPECT_EQ(ReadDebugSetting(L"test_token_from_cookies"), 0);
}

TEST_F(DebugSettingsTest, AFolderWithTheFilesNameCountsAsNoFile) {
    std::filesystem::create_directories(home / "Documents/QelDebugConfig.ini");
    EXPECT_EQ(ReadDebugSetting(L"setup_test_mode"), 0);
}
