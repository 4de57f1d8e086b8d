/*
 * Checks how an install folder is found, proposed, validated and accepted, and how a machine is
 * judged new, reinstalled or overwritten. Each test runs in a fixture whose registry, home
 * folders, program folder, Windows version and processor type come from environment variables
 * pointing into a temporary folder. A test writes uninstall entries or folders, asks a newly built
 * InstallLocation, and compares both the answer and the captured log. The log is one global string
 * that grows through a test, so an expected message has to be one that earlier calls in that test
 * could not have written.
 */
#include "setup/InstallLocation.h"

#include "app/ClipvaneProductConfig.h"
#include "app/ILog.h"
#include "install/CMyRegKey.h"
#include "install/FolderHelpers.h"
#include "install/UninstallEntry.h"
#include "platform/win32.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <mutex>
#include <cstdlib>
#include <string>
#include <vector>

using testsupport::Exists;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;
using Result = InstallLocation::CheckResult;

namespace {

// Guards logText, which the sink appends to while a test may be reading it through Logged().
std::mutex logLock;
std::string logText;

// Appends without adding a line break, so the "\n" in an expected message has to come from the
// logging code itself.
int CaptureSink(const char* text) {
    std::lock_guard<std::mutex> lock(logLock);
    logText += text;
    return 0;
}

// Both names start empty, and the set of 255 has the eight lowest system bits on. The fields are
// public so that a test can change them between two Location() calls.
class TestConfig : public ClipvaneProductConfig {
public:
    std::string GetUninstallKeyName() const override { return uninstallKeyName; }
    std::string GetOldUninstallName() const override { return oldUninstallName; }
    int GetSupportedSystems() const override { return supportedSystems; }

    std::string uninstallKeyName;
    std::string oldUninstallName;
    int supportedSystems = 255;
};

class InstallLocationTest : public ::testing::Test {
protected:
    // The header names must be set before Location() is used, because the tests write their
    // entries under "Clipvane". The log is emptied before the sink is attached; text left by an
    // earlier test could otherwise satisfy a search in this one.
    void SetUp() override {
        InitSetupHeader(header);
        header.SetText(SetupHeader::kKeyName, SetupHeader::kKeyNameWidth, "Clipvane");
        header.SetText(SetupHeader::kDisplayName, SetupHeader::kDisplayNameWidth, "Clipvane");
        {
            std::lock_guard<std::mutex> lock(logLock);
            logText.clear();
        }
        GetLog()->SetSink(CaptureSink);
    }
    // Detaches the sink so that messages logged after this test no longer land in logText.
    void TearDown() override { GetLog()->SetSink(nullptr); }

    // Returns a copy made under the lock, so the caller can search it while logging goes on.
    std::string Logged() {
        std::lock_guard<std::mutex> lock(logLock);
        return logText;
    }
    // The ASSERT macros return only from this helper. After a failure here the calling test still
    // runs on, without the entry it wanted.
    void SetLocation(const std::string& keyName, const std::string& location) {
        CMyRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + keyName, true));
        ASSERT_EQ(ERROR_SUCCESS, key.WriteString("InstallLocation", location));
    }
    // Builds a new object for each call, so changes to config, header or the environment count
    // from the next call on. The default is the 64-bit product, whose entry is "Clipvane (x64)".
    InstallLocation Location(bool x64Mode = true) {
        return InstallLocation(config, x64Mode, header);
    }
    // The product name appears twice below the base: "/opt" gives "/opt/Clipvane/Clipvane".
    std::string ProductFolder(const std::string& base) { return base + "/Clipvane/Clipvane"; }

    // Must stay the first member. Members are built in declaration order, and the ones below take
    // their paths from it.
    TempDir dir;
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", dir / "registry"};
    ScopedEnv home{"HOME", dir / "home"};
    ScopedEnv configHome{"XDG_CONFIG_HOME", dir / "home/.config"};
    ScopedEnv programFiles64{"ProgramW6432", dir / "pf64"};
    // Build 19045 is below 22000, so it maps to system bit 32, which the default set of 255
    // contains. Tests that do not change the version therefore get past the system check.
    ScopedEnv version{"WIN32_STANDIN_WINVER", "10.0.19045"};
    ScopedEnv arch{"WIN32_STANDIN_ARCH", "amd64"};
    std::string documents = dir / "home/Documents";
    std::string appData = dir / "home/.config";
    TestConfig config;
    SetupHeader header;
};

}  // namespace

// The 64-bit product reads the entry with " (x64)" added and the 32-bit product the plain one, so
// both can be registered side by side without being mixed up.
TEST_F(InstallLocationTest, OldInstallPathComesFromTheDecoratedUninstallEntry) {
    EXPECT_EQ(Location().FindOldInstallPath(), "");
    EXPECT_NE(Logged().find("Don't find install path for old version.\n"), std::string::npos);

    SetLocation("Clipvane (x64)", dir / "old64");
    SetLocation("Clipvane", dir / "old32");
    EXPECT_EQ(Location(true).FindOldInstallPath(), dir / "old64");
    // The slash binds tighter than the plus signs, so the path is joined first and then placed
    // between the two literals.
    EXPECT_NE(Logged().find("Find install path: (" + dir / "old64" + ")\n"), std::string::npos);
    EXPECT_EQ(Location(false).FindOldInstallPath(), dir / "old32");

    // The configured key name wins over the display name.
    config.uninstallKeyName = "VaneKey";
    // Empty although "Clipvane (x64)" is still registered: once a key name is configured, there is
    // no falling back to the display name.
    EXPECT_EQ(Location(true).FindOldInstallPath(), "");
    SetLocation("VaneKey (x64)", dir / "vane");
    EXPECT_EQ(Location(true).FindOldInstallPath(), dir / "vane");
}

TEST_F(InstallLocationTest, DefaultPathFollowsTheProductBitnessAndCreatesNothing) {
    // The ProgramW6432 folder is used only when the product is 64-bit, the system is amd64 and the
    // variable is set. Each of the last three rows breaks one of these conditions and expects
    // "/opt".
    struct Case {
        bool x64Mode;
        const char* arch;
        bool hasProgramW6432;
        std::string base;
    } cases[] = {
        {true, "amd64", true, dir / "pf64"},
        {true, "amd64", false, "/opt"},
        {false, "amd64", true, "/opt"},
        {true, "x86", true, "/opt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " " + c.arch);
        ScopedEnv machine{"WIN32_STANDIN_ARCH", c.arch};
        if (!c.hasProgramW6432) unsetenv("ProgramW6432");
        EXPECT_EQ(Location(c.x64Mode).GetDefaultInstallPath(), Wide(ProductFolder(c.base)));
        // Puts the variable back for the next row. Without it the 32-bit and x86 rows would get
        // "/opt" merely because the variable is missing, and would prove nothing about bitness.
        if (!c.hasProgramW6432) setenv("ProgramW6432", (dir / "pf64").c_str(), 1);
    }
    EXPECT_FALSE(Exists(dir / "pf64"));
}

// Without an entry the default path is proposed. A recorded location replaces it as it stands,
// with no product folder added and no test that it exists.
TEST_F(InstallLocationTest, InitialPathIsTheOldFolderEvenWhenItIsGone) {
    EXPECT_EQ(Location().InitialInstallPath(), Wide(ProductFolder(dir / "pf64")));
    SetLocation("Clipvane (x64)", dir / "gone");
    EXPECT_EQ(Location().InitialInstallPath(), Wide(dir / "gone"));
}

TEST_F(InstallLocationTest, InstallTypeFromEntriesAndFolders) {
    const std::string docs = ProductFolder(documents);
    const std::string roaming = ProductFolder(appData);
    // The documents folder counts as a reinstall as soon as it exists, even empty, unless its sole
    // content is exactly Log/install.log, compared with case. Application data counts only when it
    // holds something. An uninstall entry gives 2 for either bitness, although the folder it names
    // is never created.
    struct Case {
        const char* what;
        std::vector<std::string> files;  // relative to the temporary folder; "/" ends a folder
        const char* entryKey;
        int type;
    } cases[] = {
        {"nothing", {}, nullptr, 0},
        {"own log only", {docs + "/Log/install.log"}, nullptr, 0},
        {"another file beside the log",
         {docs + "/Log/install.log", docs + "/notes.txt"},
         nullptr,
         1},
        {"a second log", {docs + "/Log/install.log", docs + "/Log/old.log"}, nullptr, 1},
        {"log folder of another case", {docs + "/log/install.log"}, nullptr, 1},
        {"log file of another case", {docs + "/Log/Install.log"}, nullptr, 1},
        {"empty documents folder", {docs + "/"}, nullptr, 1},
        {"empty application data", {roaming + "/"}, nullptr, 0},
        {"used application data", {roaming + "/settings.ini"}, nullptr, 2},
        {"entry of the 64-bit product", {}, "Clipvane (x64)", 2},
        {"entry of the 32-bit product", {docs + "/Log/install.log"}, "Clipvane", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each row keeps the files and entries of one row from deciding the type of
        // the next.
        TempDir root;
        ScopedEnv registryRoot{"WIN32_STANDIN_REGISTRY", root / "registry"};
        ScopedEnv homeRoot{"HOME", root / "home"};
        ScopedEnv configRoot{"XDG_CONFIG_HOME", root / "home/.config"};
        for (std::string file : c.files) {
            // The table was built from the fixture's folder, so that leading part is swapped for
            // this row's root: "<dir>/home/Documents/..." becomes "<root>/home/Documents/...". The
            // loop takes each string by value because it is edited here.
            file.replace(0, dir.Path().size(), root.Path());
            if (file.back() == '/') {
                CreateDirectories(Wide(file.substr(0, file.size() - 1)));
            } else {
                CreateParentDirectories(Wide(file));
                WriteFile(file, "x");
            }
        }
        if (c.entryKey) SetLocation(c.entryKey, root / "installed");
        int type = Location().GetInstallType();
        EXPECT_EQ(type, c.type);
    }
    EXPECT_STREQ(InstallLocation::InstallTypeText(0), "new");
    EXPECT_STREQ(InstallLocation::InstallTypeText(1), "reinstall");
    EXPECT_STREQ(InstallLocation::InstallTypeText(2), "overwrite");
}

// Three things end a new install: uninstall.exe in the target, an existing folder named by the old
// entry, or the application data folder. The steps add them one at a time so that each is seen to
// decide alone.
TEST_F(InstallLocationTest, NewInstallUnlessAnUninstallerOldFolderOrAppDataExists) {
    const std::string target = dir / "target";
    ASSERT_TRUE(CreateDirectories(Wide(target)));
    EXPECT_TRUE(Location().IsNewInstallEx(Wide(target)));
    EXPECT_NE(Logged().find("Begin IsNewInstall : bHasOldVersion (0)\n"), std::string::npos);

    // An entry whose folder is gone does not count.
    SetLocation("Clipvane (x64)", dir / "old");
    EXPECT_TRUE(Location().IsNewInstallEx(Wide(target)));
    ASSERT_TRUE(CreateDirectories(Wide(dir / "old")));
    EXPECT_FALSE(Location().IsNewInstallEx(Wide(target)));
    // The flag is still 0 although the answer is now false: it reports the uninstaller in the
    // target, not the old folder.
    EXPECT_NE(Logged().find("IsNewInstall : bHasOldVersion(0).\n"), std::string::npos);

    WriteFile(target + "/uninstall.exe", "MZ");
    EXPECT_FALSE(Location().IsNewInstallEx(Wide(target)));
    EXPECT_NE(Logged().find("Begin IsNewInstall : bHasOldVersion (1)\n"), std::string::npos);
    EXPECT_NE(Logged().find("IsNewInstall : bHasOldVersion(1).\n"), std::string::npos);

    const std::string other = dir / "other";
    // Blanks the location so that the existing old folder no longer counts. The other target was
    // never created and has no uninstaller, which leaves application data as the only thing that
    // can change the answer.
    SetLocation("Clipvane (x64)", "");
    EXPECT_TRUE(Location().IsNewInstallEx(Wide(other)));
    // An empty folder is enough here, whereas GetInstallType ignores application data until it
    // holds a file.
    ASSERT_TRUE(CreateDirectories(Wide(ProductFolder(appData))));
    EXPECT_FALSE(Location().IsNewInstallEx(Wide(other)));
    EXPECT_NE(Logged().find("IsNewInstall : appdata folder\n"), std::string::npos);
}

// A match needs a configured old name and an entry with a non-empty location. The folder need not
// exist, since "old" is not created in this test.
TEST_F(InstallLocationTest, OldUninstallEntryUnderAnyOfItsThreeNames) {
    EXPECT_FALSE(Location().CheckOldUninstallEntry());
    config.oldUninstallName = "OldVane";
    EXPECT_FALSE(Location().CheckOldUninstallEntry());
    SetLocation("OldVane", "");
    EXPECT_FALSE(Location().CheckOldUninstallEntry());
    for (const char* name : {"OldVane", "OldVane(x64)", "OldVane (x64)"}) {
        SCOPED_TRACE(name);
        TempDir root;
        // Each spelling gets its own registry, so the entry left by the previous one cannot
        // produce the match.
        ScopedEnv registryRoot{"WIN32_STANDIN_REGISTRY", root / "registry"};
        SetLocation(name, dir / "old");
        EXPECT_TRUE(Location().CheckOldUninstallEntry());
    }
}

TEST_F(InstallLocationTest, SystemBitsAndSupportedSystems) {
    // Build 22000 is where bit 32 turns into 64. The high bits of the build are ignored:
    // 0xF0004A65 is 19045 in its low half and gives 32, while 0xF0005AF0 is 23280 and gives 64,
    // even with version 6.1. An unknown version such as 6.4 gives 0.
    struct BitCase {
        DWORD major, minor, build, bit;
    } bits[] = {
        {10, 0, 22631, 64}, {10, 0, 22000, 64}, {10, 0, 21999, 32}, {10, 0, 0xF0004A65, 32},
        {11, 0, 100, 32},   {6, 3, 9600, 16},   {6, 2, 9200, 8},    {6, 1, 7601, 4},
        {6, 0, 6002, 2},    {6, 4, 9841, 0},    {5, 1, 2600, 1},    {6, 1, 0xF0005AF0, 64},
    };
    for (const BitCase& c : bits) {
        EXPECT_EQ(InstallLocation::SystemBit(c.major, c.minor, c.build), c.bit)
            << c.major << "." << c.minor << "." << c.build;
    }
    // The system's bit must be in the set: 6.1 has bit 4, which is in 255 but not in 32 | 64 = 96.
    // Versions 5.1 and 6.0 are refused even though 255 contains their bits 1 and 2.
    struct SupportCase {
        const char* version;
        DWORD supported;
        bool expected;
    } support[] = {
        {"5.1.2600", 255, false},     {"6.0.6002", 255, false}, {"6.1.7601", 255, true},
        {"6.1.7601", 32 | 64, false}, {"10.0.19045", 32, true}, {"10.0.22631", 32, false},
        {"10.0.22631", 64, true},     {"6.4.9841", 255, false},
    };
    for (const SupportCase& c : support) {
        SCOPED_TRACE(c.version);
        ScopedEnv winver{"WIN32_STANDIN_WINVER", c.version};
        EXPECT_EQ(InstallLocation::IsSystemSupported(c.supported), c.expected);
    }
}

TEST_F(InstallLocationTest, RequiredAndFreeMegabytes) {
    const std::wstring systemDrive = L"C:\\Program Files\\Clipvane";
    const std::wstring otherDrive = L"D:\\Apps\\Clipvane";
    // The system drive needs one more package size than another drive. For 314572800 bytes, which
    // is 300 MB, that is 1399 - 1099 = 300; for 1024 MB it is 4778 - 3754 = 1024. The last row
    // expects 2^64 / 2^20 = 2^44 megabytes.
    struct Case {
        uint64_t packageSize;
        uint64_t other, system;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {272629, 0, 1},  // under a megabyte until the system drive is charged twice
        {314572800, 1099, 1399},
        {1073741824, 3754, 4778},
        {~0ull, 1ull << 44, 1ull << 44},  // held at the largest count, not wrapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packageSize);
        EXPECT_EQ(InstallLocation::RequiredMegabytes(c.packageSize, otherDrive), c.other);
        EXPECT_EQ(InstallLocation::RequiredMegabytes(c.packageSize, systemDrive), c.system);
    }

    EXPECT_GT(InstallLocation::FreeMegabytes(Wide(dir.Path())), 0u);
    // Space has to be reported for folders that are not there yet, because a proposed install path
    // is not created in advance.
    EXPECT_GT(InstallLocation::FreeMegabytes(Wide(dir / "not/yet/made")), 0u);
    // Zero is the answer when no local drive can be derived from the text: a network share, an
    // empty path or a relative one.
    for (const wchar_t* path : {L"\\\\server\\share\\Clipvane", L"", L"relative/folder"}) {
        EXPECT_EQ(InstallLocation::FreeMegabytes(path), 0u);
    }
}

TEST_F(InstallLocationTest, BrowsedFolderGetsTheKeyNameOnce) {
    const std::wstring sep(1, platform::kPathSeparator);
    // The key name is added unless the chosen path already contains it, in any position but with
    // the same case. So "MyClipvaneStuff" stays as it is and "clipvane" gets a subfolder. A
    // trailing separator is not doubled.
    struct Case {
        std::wstring chosen, result;
    } cases[] = {
        {L"D:" + sep + L"Apps", L"D:" + sep + L"Apps" + sep + L"Clipvane"},
        {L"D:" + sep + L"Apps" + sep, L"D:" + sep + L"Apps" + sep + L"Clipvane"},
        {L"D:" + sep + L"Apps" + sep + L"Clipvane", L"D:" + sep + L"Apps" + sep + L"Clipvane"},
        {sep + L"MyClipvaneStuff", sep + L"MyClipvaneStuff"},
        {sep + L"clipvane", sep + L"clipvane" + sep + L"Clipvane"},
    };
    for (const Case& c : cases) EXPECT_EQ(Location().ApplyBrowsedFolder(c.chosen), c.result);
}

TEST_F(InstallLocationTest, BrowserChoosesOrCancelsAndLeavesNoEmptyFolderBehind) {
    const std::string apps = dir / "Apps";
    ASSERT_TRUE(CreateDirectories(Wide(apps)));
    ASSERT_TRUE(CreateDirectories(Wide(dir / "pf")));
    const std::wstring start = Wide(dir / "pf/Clipvane/Clipvane");
    {
        ScopedEnv choice{"WIN32_STANDIN_BROWSE_FOLDER", apps};
        std::wstring installPath = start;
        EXPECT_TRUE(Location().BrowseForInstallPath(installPath, L"Select a folder"));
        // The chosen folder comes back with the key name added, as ApplyBrowsedFolder does it.
        EXPECT_EQ(installPath, Wide(apps + "/Clipvane"));
        EXPECT_NE(Logged().find("OnBtnBrower() path = " + dir / "pf/Clipvane/Clipvane"),
                  std::string::npos);
    }
    // Neither missing level of the start path may remain after the dialog, while "pf", which was
    // there before, has to survive.
    EXPECT_FALSE(Exists(dir / "pf/Clipvane"));
    EXPECT_TRUE(Exists(dir / "pf"));
    {
        ScopedEnv choice{"WIN32_STANDIN_BROWSE_FOLDER", ""};
        std::wstring installPath = start;
        EXPECT_FALSE(Location().BrowseForInstallPath(installPath, L"Select a folder"));
        // On cancel the caller's path keeps its value, so the page can go on showing it.
        EXPECT_EQ(installPath, start);
        EXPECT_NE(Logged().find("OnBtnBrower()NULL == idl, error = "), std::string::npos);
    }
    EXPECT_FALSE(Exists(dir / "pf/Clipvane"));
    // A folder that holds something by now stays.
    WriteFile(dir / "pf/Clipvane/Clipvane/keep.txt", "x");
    {
        ScopedEnv choice{"WIN32_STANDIN_BROWSE_FOLDER", ""};
        std::wstring installPath = start;
        EXPECT_FALSE(Location().BrowseForInstallPath(installPath, L"Select a folder"));
    }
    EXPECT_TRUE(Exists(dir / "pf/Clipvane/Clipvane/keep.txt"));
}

TEST_F(InstallLocationTest, ChecksStopAtTheFirstRefusal) {
    const std::wstring previous = Wide(dir / "previous");
    const std::wstring good = Wide(dir / "target/Clipvane");
    // The bits explain the last two rows: build 19045 has bit 32, and 32 & 64 is 0, so it is
    // refused; build 22631 has bit 64 and passes.
    struct Case {
        const char* what;
        const char* arch;
        const char* winver;
        int supported;
        bool x64Mode;
        Result result;
    } cases[] = {
        {"64-bit product on a 32-bit system", "x86", "10.0.19045", 255, true,
         Result::Needs64BitSystem},
        {"32-bit product on a 32-bit system", "x86", "10.0.19045", 255, false, Result::Passed},
        {"Vista", "amd64", "6.0.6002", 255, true, Result::Unsupported},
        {"Windows 10 not in the set", "amd64", "10.0.19045", 64, true, Result::Unsupported},
        {"Windows 11 in the set", "amd64", "10.0.22631", 64, true, Result::Passed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv machine{"WIN32_STANDIN_ARCH", c.arch};
        ScopedEnv winver{"WIN32_STANDIN_WINVER", c.winver};
        config.supportedSystems = c.supported;
        std::wstring installPath = previous;
        bool changed = false;
        EXPECT_EQ(Location(c.x64Mode).CheckBeforeInstall(good, installPath, changed), c.result);
        // The path passed in differs from the previous one in every row, so the flag depends only
        // on whether the checks passed.
        EXPECT_EQ(changed, c.result == Result::Passed);
        EXPECT_EQ(installPath, c.result == Result::Passed ? good : previous);
    }
    // Searched once after the loop, so it shows that at least one row wrote the message, not that
    // each did.
    EXPECT_NE(Logged().find("OnBtnInstall(MySkinMessagxBox)"), std::string::npos);
}

TEST_F(InstallLocationTest, PathsThatCannotReachTheInstallerAreRefused) {
    const std::string base = dir / "target";
    const std::wstring wbase = Wide(base);
    // Characters left for a folder name after the base and one separator. A name of this length
    // makes the path exactly kMaxInstallPathLength long and passes; one more is too long. The
    // temporary folder must be shorter than the limit, or this unsigned subtraction wraps.
    const size_t room = InstallLocation::kMaxInstallPathLength - wbase.size() - 1;
    // Quotes, wildcards, pipes, angle brackets, control characters and a colon inside a name are
    // refused, as are empty and relative paths. Ampersands, percent signs and accented letters
    // pass, and "%TEMP%" is kept literally, since the accepted path must equal the input.
    struct Case {
        std::wstring path;
        Result result;
    } cases[] = {
        {L"", Result::BadPath},
        {L"relative/Clipvane", Result::BadPath},
        {L"Clipvane", Result::BadPath},
        {wbase + L"/a\"b", Result::BadPath},
        {wbase + L"/a\" /evil \"", Result::BadPath},
        {wbase + L"/a<b", Result::BadPath},
        {wbase + L"/a>b", Result::BadPath},
        {wbase + L"/a|b", Result::BadPath},
        {wbase + L"/a?b", Result::BadPath},
        {wbase + L"/a*b", Result::BadPath},
        {wbase + L"/a\tb", Result::BadPath},
        {wbase + L"/a\nb", Result::BadPath},
        {wbase + L"/a:b", Result::BadPath},
        {wbase + L"/" + std::wstring(room, L'x'), Result::Passed},
        {wbase + L"/" + std::wstring(room + 1, L'x'), Result::PathTooLong},
        {wbase + L"/" + std::wstring(600, L'x'), Result::PathTooLong},
        {wbase + L"/Clipvane & Co/%TEMP%/\x00E9t\x00E9", Result::Passed},
    };
    for (const Case& c : cases) {
        // Names the row by its index, because the text itself may hold control characters or
        // hundreds of letters. The subtraction works only while c is a reference into the array.
        SCOPED_TRACE(testing::Message() << "case index " << (&c - cases));
        EXPECT_EQ(InstallLocation::CheckPathText(c.path), c.result);
        std::wstring installPath = L"/previous";
        bool changed = false;
        EXPECT_EQ(Location().CheckBeforeInstall(c.path, installPath, changed), c.result);
        // A refused text never becomes the install path, and is never cut.
        EXPECT_EQ(installPath, c.result == Result::Passed ? c.path : L"/previous");
        EXPECT_EQ(changed, c.result == Result::Passed);
    }
    EXPECT_NE(Logged().find("Install path refused: too long"), std::string::npos);
    // Pins the two entry numbers, so renumbering them has to be a deliberate change here as well.
    EXPECT_EQ(InstallLocation::kBadPathEntry, 93);
    EXPECT_EQ(InstallLocation::kPathTooLongEntry, 94);
}

TEST_F(InstallLocationTest, FreeSpaceDecidesAndTheChangeFlagComparesWithThePreviousPath) {
    const std::wstring good = Wide(dir / "target/Clipvane");
    std::wstring installPath = Wide(dir / "previous");
    bool changed = false;
    // A pass stores the new path in installPath. The same call repeated below therefore compares
    // equal and clears the flag.
    EXPECT_EQ(Location().CheckBeforeInstall(good, installPath, changed), Result::Passed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Location().CheckBeforeInstall(good, installPath, changed), Result::Passed);
    EXPECT_FALSE(changed);
    EXPECT_NE(Logged().find(" MB in  ."), std::string::npos);

    // A network path is refused as such, before any space is asked for.
    const std::wstring network = L"\\\\server\\share\\Clipvane";
    EXPECT_EQ(Location().CheckBeforeInstall(network, installPath, changed), Result::NetworkFolder);
    EXPECT_EQ(installPath, good);
    // FreeMegabytes gives 0 for a share, so a space check made first would have logged this line
    // and answered NoSpace instead of NetworkFolder.
    EXPECT_EQ(Logged().find("FreeSpace Info : 0 MB in  ."), std::string::npos);

    // The largest size needs 2^44 megabytes, which no real drive has free, so only the space check
    // can refuse this otherwise accepted path.
    header.SetPackageSize(~0ull);
    EXPECT_EQ(Location().CheckBeforeInstall(good, installPath, changed), Result::NoSpace);
    EXPECT_FALSE(changed);
    EXPECT_EQ(installPath, good);
}
