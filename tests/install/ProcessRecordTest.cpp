// The stand-in's record of process starts keeps the texts exactly as the caller gave
// them, one line per call, whatever the text holds.
#include "platform/win32.h"
#include "tests/install/ProcessFixture.h"
#include "tests/support/ProcessRecord.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <gtest/gtest.h>

using namespace testsupport;
using namespace installtest;

namespace {

// The members are built in the order of their declaration, so dir must stay first: the setting,
// the record and the child's path are all derived from it. It is also destroyed last, after the
// environment setting has ended.
class ProcessRecordTest : public ::testing::Test {
protected:
    ProcessRecordTest() : setting("WIN32_STANDIN_PROCESS_RECORD", dir / "record") {
        // Leaves a mark, so that a test can wait for a child that it has no handle of.
        WriteScript(dir / "child", "echo ran >> \"$0.ran\"\n");
    }

    TempDir dir;
    ScopedEnv setting;
    ProcessRecord record{dir / "record"};
    const std::wstring child = std::wstring(dir.WPath()) + L"/child";
};

// Blanks, quotes, backslashes, tabs, line breaks and non-ASCII letters come back as
// they were given.
const wchar_t kOddText[] = L" \"C:\\Program Files\\\" \\\\ a\tb\nc\rd \u00e9\u4e2d --x=\"\" ";
// The same text in UTF-8, the form in which the record is compared: U+00E9 takes the two bytes C3
// A9 and U+4E2D the three bytes E4 B8 AD.
const char kOddTextUtf8[] =
    " \"C:\\Program Files\\\" \\\\ a\tb\nc\rd \xC3\xA9\xE4\xB8\xAD --x=\"\" ";

TEST_F(ProcessRecordTest, ShellExecuteCallsKeepTheirRawTexts) {
    HINSTANCE result = ShellExecuteW(nullptr, L"open", child.c_str(), kOddText, dir.WPath().c_str(),
                                     SW_SHOWNORMAL);
    // ShellExecuteW reports success by a value above 32; smaller values are error codes. It hands
    // back no process handle, so the child's mark is the only sign that it ran.
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    EXPECT_TRUE(WaitForFile(dir / "child.ran"));

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // With this mask the call fills in hProcess, which the caller then has to wait on and close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = child.c_str();
    info.lpParameters = L"";
    info.nShow = SW_HIDE;
    ASSERT_TRUE(ShellExecuteExW(&info));
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);

    const auto calls = record.Calls();
    ASSERT_EQ(calls.size(), 2u) << ReadFile(record.Path());
    EXPECT_EQ(calls[0].Call(), "ShellExecuteW");
    EXPECT_EQ(calls[0].Get("verb"), "open");
    EXPECT_EQ(calls[0].Get("file"), dir / "child");
    EXPECT_EQ(calls[0].Get("parameters"), kOddTextUtf8);
    EXPECT_EQ(calls[0].Get("directory"), dir.Path());
    EXPECT_EQ(calls[0].Get("show"), "1");
    EXPECT_FALSE(calls[0].Has("mask"));

    // A null verb or directory is left out; an empty parameters text is kept as empty.
    EXPECT_EQ(calls[1].Call(), "ShellExecuteExW");
    EXPECT_FALSE(calls[1].Has("verb"));
    EXPECT_FALSE(calls[1].Has("directory"));
    EXPECT_TRUE(calls[1].Has("parameters"));
    EXPECT_EQ(calls[1].Get("parameters"), "");
    EXPECT_EQ(calls[1].Get("show"), "0");
    EXPECT_EQ(calls[1].Get("mask"), std::to_string(SEE_MASK_NOCLOSEPROCESS));
}

TEST_F(ProcessRecordTest, FailedCallsAreRecordedToo) {
    // The path names nothing, so the launch fails, yet the attempt must still leave one entry with
    // its texts unchanged, quotes included.
    HINSTANCE result = ShellExecuteW(nullptr, L"runas", (dir.WPath() + L"/missing file").c_str(),
                                     L"/a \"b c\"", nullptr, SW_HIDE);
    EXPECT_LE(reinterpret_cast<INT_PTR>(result), 32);
    const auto calls = record.CallsOf("ShellExecuteW");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Get("verb"), "runas");
    EXPECT_EQ(calls[0].Get("file"), dir / "missing file");
    EXPECT_EQ(calls[0].Get("parameters"), "/a \"b c\"");
}

TEST_F(ProcessRecordTest, ProcessCreationKeepsTheRawCommandLine) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
    // A writable string, because the call takes a non-const pointer to the command line. The two
    // blanks after the program and the backslashes before a quote would be lost if the line were
    // split into arguments and joined again, so they show that the raw text is kept.
    std::wstring commandLine = L"\"" + child + L"\"  --a \"b c\" d\\\\\"e\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessWithTokenW(token, LOGON_WITH_PROFILE, nullptr, &commandLine[0],
                                        NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                                        &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(token);

    const auto calls = record.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Call(), "CreateProcessWithTokenW");
    EXPECT_FALSE(calls[0].Has("application"));
    EXPECT_EQ(calls[0].Get("commandLine"), "\"" + (dir / "child") + "\"  --a \"b c\" d\\\\\"e\"");
    // Flags are recorded as decimal numbers: LOGON_WITH_PROFILE is 1 and NORMAL_PRIORITY_CLASS is
    // 0x20, hence 32.
    EXPECT_EQ(calls[0].Get("logonFlags"), "1");
    EXPECT_EQ(calls[0].Get("creationFlags"), "32");
    EXPECT_FALSE(calls[0].Has("directory"));
}

TEST_F(ProcessRecordTest, NothingIsRecordedWithoutTheSetting) {
    // Overrides the fixture's setting until the end of this test.
    ScopedEnv off("WIN32_STANDIN_PROCESS_RECORD", "");
    ShellExecuteW(nullptr, L"open", child.c_str(), L"x", nullptr, SW_SHOWNORMAL);
    // The child's mark proves that the launch itself worked, so the absent record below cannot be
    // the result of a failed call.
    EXPECT_TRUE(WaitForFile(dir / "child.ran"));
    EXPECT_FALSE(Exists(record.Path()));
}

}  // namespace
