// The install folder is made and written to before anything is downloaded: a folder that
// cannot be made or written is refused as such (not as a full drive), a folder refused
// only for want of rights is left to the elevated installer, and the check leaves
// nothing behind.
#include "setup/InstallLocation.h"

#include "app/ClipvaneProductConfig.h"
#include "app/ILog.h"
#include "install/ShellLaunch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;
using Result = InstallLocation::CheckResult;

namespace {

std::mutex logLock;
std::string logText;

int CaptureSink(const char* text) {
    std::lock_guard<std::mutex> lock(logLock);
    logText += text;
    return 0;
}

constexpr long kProcMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;

bool MountedAs(const char* path, long magic) {
    struct statfs info {};
    return statfs(path, &info) == 0 && info.f_type == magic;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class InstallFolderCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSetupHeader(header);
        header.SetText(SetupHeader::kKeyName, SetupHeader::kKeyNameWidth, "Clipvane");
        {
            std::lock_guard<std::mutex> lock(logLock);
            logText.clear();
        }
        GetLog()->SetSink(CaptureSink);
    }
    void TearDown() override { GetLog()->SetSink(nullptr); }

    std::string Logged() {
        std::lock_guard<std::mutex> lock(logLock);
        return logText;
    }
    Result Check(const std::string& path) {
        std::wstring installPath = Wide(dir / "previous");
        bool changed = false;
        return InstallLocation(config, true, header)
            .CheckBeforeInstall(Wide(path), installPath, changed);
    }

    TempDir dir;
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", dir / "registry"};
    ScopedEnv version{"WIN32_STANDIN_WINVER", "10.0.19045"};
    ClipvaneProductConfig config;
    SetupHeader header{};
};

TEST_F(InstallFolderCheckTest, FoldersThatCanBeMadeAndWrittenPassAndNothingIsLeftBehind) {
    // Missing folders are made for the check and removed again.
    EXPECT_TRUE(InstallLocation::CanMakeAndWrite(Wide(dir / "new/a/b/Clipvane")));
    EXPECT_FALSE(Exists(dir / "new"));
    EXPECT_EQ(Check(dir / "new/Clipvane"), Result::Passed);
    EXPECT_FALSE(Exists(dir / "new"));

    // An existing folder keeps exactly what it held.
    std::filesystem::create_directories(dir / "have/Clipvane");
    WriteFile(dir / "have/Clipvane/keep.txt", "kept");
    EXPECT_TRUE(InstallLocation::CanMakeAndWrite(Wide(dir / "have/Clipvane")));
    EXPECT_EQ(Names(dir / "have/Clipvane"), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(ReadFile(dir / "have/Clipvane/keep.txt"), "kept");

    // Only the missing part goes again.
    EXPECT_TRUE(InstallLocation::CanMakeAndWrite(Wide(dir / "have/x/y")));
    EXPECT_FALSE(Exists(dir / "have/x"));
    EXPECT_TRUE(Exists(dir / "have/Clipvane/keep.txt"));

    // The longest path accepted still has room for the installer's files.
    const std::string base = dir / "long";
    const std::string longest =
        base + "/" + std::string(InstallLocation::kMaxInstallPathLength - base.size() - 1, 'x');
    EXPECT_EQ(Check(longest), Result::Passed);
    EXPECT_FALSE(Exists(base));
    EXPECT_EQ(Logged().find("Install path refused"), std::string::npos) << Logged();
}

TEST_F(InstallFolderCheckTest, AFileInTheWayIsRefused) {
    WriteFile(dir / "file", "not a folder");
    for (const std::string& path : {dir / "file", dir / "file/Clipvane"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(InstallLocation::CanMakeAndWrite(Wide(path)));
        EXPECT_EQ(Check(path), Result::CannotWrite);
    }
    EXPECT_EQ(ReadFile(dir / "file"), "not a folder");
    EXPECT_NE(Logged().find("Install path refused: the folder cannot be created or written"),
              std::string::npos)
        << Logged();
}

// A folder under /proc used to be refused as "not enough free space".
TEST_F(InstallFolderCheckTest, AFolderNoOneCanMakeIsRefusedBeforeTheFreeSpaceIsAsked) {
    if (!MountedAs("/proc", kProcMagic)) GTEST_SKIP() << "no /proc";
    for (const char* path : {"/proc/clipvane-check/Clipvane", "/proc/1/Clipvane"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Check(path), Result::CannotWrite);
    }
    EXPECT_FALSE(Exists("/proc/clipvane-check"));
    const std::string log = Logged();
    EXPECT_NE(log.find("OnBtnInstall(MySkinMessagxBox)"), std::string::npos);
    EXPECT_NE(log.find("Install path refused: the folder cannot be created or written"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("FreeSpace Info"), std::string::npos) << log;
    EXPECT_EQ(InstallLocation::kCannotWriteEntry, 96);
}

// sysfs refuses every new folder for want of rights, whoever asks. The elevated
// installer could do no better than an elevated setup, so only an elevated setup
// refuses it; without elevation the installer is the one to tell.
TEST_F(InstallFolderCheckTest, AFolderRefusedForWantOfRightsIsLeftToTheElevatedInstaller) {
    if (!MountedAs("/sys", kSysfsMagic)) GTEST_SKIP() << "no sysfs";
    const bool elevated = IsUserAdmin();
    EXPECT_EQ(InstallLocation::CanMakeAndWrite(L"/sys/clipvane-check"), !elevated);
    EXPECT_EQ(Check("/sys/clipvane-check"), elevated ? Result::CannotWrite : Result::NoSpace);
    const std::string log = Logged();
    if (elevated) {
        EXPECT_NE(log.find("Install path refused: the folder cannot be created or written"),
                  std::string::npos)
            << log;
    } else {
        EXPECT_NE(log.find("Install path check: no write access without elevation"),
                  std::string::npos)
            << log;
    }
}

// The path is taken as the system resolves it: "." and ".." are gone before any check, a
// ".." above the root is refused, and neither a drive's top folder, nor the Windows
// folder or anything in it, nor a link to another place (the deepest folder of the path
// that exists) may hold the installation. A network path has its own message.
TEST_F(InstallFolderCheckTest, PathsAreCheckedAsTheSystemResolvesThem) {
    const std::string windows = dir / "Windows";
    ScopedEnv windir{"windir", windows};
    std::filesystem::create_directories(windows);
    std::filesystem::create_directories(dir / "Program Files");
    std::filesystem::create_directories(dir / "real/sub");
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    struct Case {
        std::string path;
        Result result;
        std::string installPath;  // for a path that passes
    } cases[] = {
        {dir / "Program Files/../Windows", Result::ProtectedFolder, ""},
        {dir / "Program Files/../Windows/./Clipvane", Result::ProtectedFolder, ""},
        {windows, Result::ProtectedFolder, ""},
        {windows + "/System32/Clipvane", Result::ProtectedFolder, ""},
        {"/", Result::ProtectedFolder, ""},
        {"/tmp/..", Result::ProtectedFolder, ""},
        {"/..", Result::BadPath, ""},
        {"/../tmp/Clipvane", Result::BadPath, ""},
        {dir / "a/../../../../../../../../../../../../../../../../../../../../x", Result::BadPath,
         ""},
        {dir / "link", Result::ProtectedFolder, ""},
        {dir / "link/Clipvane", Result::ProtectedFolder, ""},
        {"\\\\server\\share\\Clipvane", Result::NetworkFolder, ""},
        {dir / "Program Files/./x/../Clipvane", Result::Passed, dir / "Program Files/Clipvane"},
        {dir / "Program Files//Clipvane/", Result::Passed, dir / "Program Files/Clipvane/"},
        {windows + "x/Clipvane", Result::Passed, windows + "x/Clipvane"},
        {dir / "real/sub/Clipvane", Result::Passed, dir / "real/sub/Clipvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::wstring installPath = L"/previous";
        bool changed = false;
        EXPECT_EQ(InstallLocation(config, true, header)
                      .CheckBeforeInstall(Wide(c.path), installPath, changed),
                  c.result);
        EXPECT_EQ(installPath, c.result == Result::Passed ? Wide(c.installPath) : L"/previous");
    }
    EXPECT_TRUE(Names(windows).empty());
    const std::string log = Logged();
    EXPECT_NE(log.find("Install path refused: a system folder, a drive's top folder or a link"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Install path refused: a network folder"), std::string::npos) << log;
}

TEST_F(InstallFolderCheckTest, AReadOnlyFolderPassesWithoutElevation) {
    if (IsUserAdmin()) GTEST_SKIP() << "file modes do not bind an administrator";
    std::filesystem::create_directories(dir / "locked");
    chmod((dir / "locked").c_str(), 0555);
    EXPECT_TRUE(InstallLocation::CanMakeAndWrite(Wide(dir / "locked/Clipvane")));
    EXPECT_TRUE(InstallLocation::CanMakeAndWrite(Wide(dir / "locked")));
    EXPECT_TRUE(Names(dir / "locked").empty());
    chmod((dir / "locked").c_str(), 0755);
}

}  // namespace
