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
    std::string section = std::string(kHeader) + "00:00:00 :Setup Init. Version 1.0.6.0\n" +
                          "00:00:00 :Test Mode : true\n\n";
    EXPECT_EQ(ReadFile(path), section + section);
}

TEST(ILogTest, RecordsAfterTheFileWasDeletedRecreateItWithoutHeader) {
    TempDir dir;
    std::string path = dir / "Log/install.log";
    ILog log;
    log.Init(std::filesystem::path(path).wstring());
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
    EXPECT_EQ(content.size() - record, ILog::kMaxText + 1);  // the cut text and its line feed
}
