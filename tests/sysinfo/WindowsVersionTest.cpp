/*
 * Checks how a Windows version number becomes a label, a class number and two "or later" answers,
 * and that the host's word size is reported correctly. Each case sets the version through an
 * environment variable held by a ScopedEnv, then calls the query functions while that object is
 * alive. Log output is caught by a sink that appends to a shared vector.
 */
#include "sysinfo/WindowsVersion.h"

#include "app/ILog.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstring>
#include <string>
#include <vector>

using testsupport::ScopedEnv;

namespace {

std::vector<std::string> logged;
// The sink is a plain function pointer with no context argument, so the lines have to go into a
// variable at namespace level.
int RecordSink(const char* text) {
    logged.push_back(text);
    return 1;
}

TEST(WindowsVersionTest, LabelsAndClassesForEachSystem) {
    struct Case {
        const char* version;
        const char* label;
        int versionClass;
        bool win7OrLater;
        bool vistaOrLater;
        const char* logLine;
    } cases[] = {
        {"10.0.22631", "win11", 64, true, true, "Window Version : 10,0"},
        {"10.0.22000", "win11", 64, true, true, "Window Version : 10,0"},
        {"10.0.19045", "win10", 32, true, true, "Window Version : 10,0"},
        {"10.0.21999", "win10", 32, true, true, "Window Version : 10,0"},
        {"6.3.9600", "win8.1", 16, true, true, "Window Version : 6,3"},
        {"6.2.9200", "win8", 8, true, true, "Window Version : 6,2"},
        {"6.1.7601", "win7", 4, true, true, "Window Version : 6,1"},
        {"6.0.6002", "vista", 2, false, true, "Window Version : 6,0"},
        {"6.4.9841", "unknown", 0, true, true, "Window Version : 6,4"},
        {"5.1.2600", "xp", 1, false, false, "Window Version : 5,1"},
    };
    GetLog()->SetSink(RecordSink);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ScopedEnv version{"WIN32_STANDIN_WINVER", c.version};
        EXPECT_EQ(c.label, GetVersionLabel());
        EXPECT_EQ(c.versionClass, GetVersionClass());
        EXPECT_EQ(c.win7OrLater, IsWin7OrLater());
        EXPECT_EQ(c.vistaOrLater, IsVistaOrLater());
        ASSERT_FALSE(logged.empty());
        // The log line is searched for the expected text rather than compared whole, so it may
        // carry more around it.
        EXPECT_NE(std::string::npos, logged.back().find(c.logLine)) << logged.back();
    }
    // Detaches the recorder so that later tests do not add to the vector.
    GetLog()->SetSink(nullptr);
}

TEST(WindowsVersionTest, KernelNumbersBypassTheCompatibilityShim) {
    ScopedEnv version{"WIN32_STANDIN_WINVER", "6.3.9600"};
    unsigned major = 0, minor = 0, build = 0;
    GetOsVersion(major, minor, build);
    EXPECT_EQ(6u, major);
    EXPECT_EQ(3u, minor);
    // The kernel's flag bits stay in the upper half; users look at the low 16 bits.
    EXPECT_EQ(9600u, build & 0xFFFF);
}

TEST(WindowsVersionTest, DefaultHostIsWindows10) {
    ScopedEnv version{"WIN32_STANDIN_WINVER", ""};
    EXPECT_EQ("win10", GetVersionLabel());
    EXPECT_EQ(32, GetVersionClass());
}

TEST(WindowsVersionTest, SixtyFourBitHostIsReportedAsSuch) {
    utsname name{};
    ASSERT_EQ(0, uname(&name));
    // The expected answer comes from the kernel's machine name, so the test holds on both 32-bit
    // and 64-bit hosts.
    bool host64 =
        std::strcmp(name.machine, "x86_64") == 0 || std::strcmp(name.machine, "aarch64") == 0;
    EXPECT_EQ(host64, Is64BitSystem());
}

}  // namespace
