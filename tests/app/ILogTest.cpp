/*
 * Checks the install log's text byte for byte: section header, time stamps, length limit and the
 * sink that receives each text. Most tests use an ILog of their own, while the one for WriteLog
 * has to initialise the shared log behind GetLog. The expected zero stamps hold as long as less
 * than a second has elapsed.
 */
#include "app/ILog.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

const char kHeader[] = "\n\n----------------------------------------\n00:00:00 : Init Log OK.\n";

// Shared by the whole program because the sink is a plain function pointer and cannot capture; a
// test must clear it first.
std::vector<std::string> seen;
int RecordSink(const char* text) {
    seen.push_back(text);
    return 1;
}

}  // namespace

TEST(ILogTest, EachInitAppendsASectionAndRecordsAreStampedWithoutBlank) {
    TempDir dir;
    std::string path = dir / "Clipvane/Clipvane/Log/install.log";
    for (int run = 0; run < 2; ++run) {
        ILog log;
        log.Init(std::filesystem::path(path).wstring());
        log.Write("Setup Init. Version 1.0.6.0");
        log.Write("Test Mode : true\n");
    }
    // Written stamps are cut to ten characters, so no blank follows the colon. The second record
    // brings its own line feed and Write adds another, which leaves an empty line.
    std::string section = std::string(kHeader) + "00:00:00 :Setup Init. Version 1.0.6.0\n" +
                          "00:00:00 :Test Mode : true\n\n";
    EXPECT_EQ(ReadFile(path), section + section);
}

TEST(ILogTest, RecordsAfterTheFileWasDeletedRecreateItWithoutHeader) {
    TempDir dir;
    std::string path = dir / "Log/install.log";
    ILog log;
    log.Init(std::filesystem::path(path).wstring());
    // Removes the folder too, so the next record has to create both folder and file again.
    std::filesystem::remove_all(dir / "Log");
    log.Write("again");
    EXPECT_EQ(ReadFile(path), "00:00:00 :again\n");
}

TEST(ILogTest, SinkSeesTextEvenWithoutAFile) {
    seen.clear();
    ILog log;
    log.SetSink(&RecordSink);
    log.Write("before init");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "before init");
}

TEST(ILogTest, WriteLogCutsOverlongTextsInsteadOfOverflowing) {
    TempDir dir;
    std::string path = dir / "install.log";
    GetLog()->Init(std::filesystem::path(path).wstring());
    std::string remote(20000, 'x');
    WriteLog("reply: %s", remote.c_str());
    std::string content = ReadFile(path);
    size_t record = content.find("reply: ");
    ASSERT_NE(record, std::string::npos);
    // Counting from "reply: " leaves the header and stamp out, so the limit applies to the
    // formatted text alone.
    EXPECT_EQ(content.size() - record, ILog::kMaxText + 1);  // the cut text and its line feed
}

TEST(ILogTest, StampsCountHoursWithoutWrappingAndAreCutToTenCharacters) {
    struct Case {
        uint32_t elapsedMs;
        const char* stamp;
    } cases[] = {
        {0, "00:00:00 : "},
        {999, "00:00:00 : "},
        {65 * 1000, "00:01:05 : "},
        {(25u * 3600 + 61) * 1000, "25:01:01 : "},
        {100u * 3600 * 1000, "100:00:00 : "},
        {0u - 1000u, "1193:02:46 : "},
    };
    for (const auto& c : cases) {
        std::string stamp = ILog::FormatStamp(c.elapsedMs);
        EXPECT_EQ(stamp, c.stamp);
        EXPECT_EQ(stamp.substr(0, ILog::kStampLength), std::string(c.stamp).substr(0, 10));
    }
    // Past 99 hours the written stamp loses its final colon, not its digits.
    EXPECT_EQ(ILog::FormatStamp(100u * 3600 * 1000).substr(0, ILog::kStampLength), "100:00:00 ");
}
