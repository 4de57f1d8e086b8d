// demo-summary as the demo runs it, on a statistics store, a log archive, an install log
// and a stage environment made here: what it prints for each scenario and its verdict.
#include "tests/support/CommandRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

// Runs the built program as a child process on inputs made up in a temporary folder, then searches
// its output for texts that must or must not appear. The fixture lays down what the tests share:
// an install log, a stage environment and a first record with status start. A test adds the close
// record as stats/0002.json before the run, builds the arguments and checks the text and, except
// in the cancel test, the exit code. Table rows are matched as literal text, so a changed column
// width or wording in the program fails these tests.
const std::string kSummary = CV_BINARY_DIR "/tools/demo-summary/demo-summary";

// The single quotes keep a path with spaces in one piece; an argument that itself holds a single
// quote would break the command. Standard error is merged into the output so that the usage text
// and error messages can be searched too.
CommandRun RunSummary(const std::vector<std::string>& args) {
    std::string command = kSummary;
    for (const std::string& arg : args) command += " '" + arg + "'";
    return RunCommand(command + " 2>&1");
}

// Returns void because the ASSERT macros need it; a failure ends this helper and marks the test
// failed, but the caller carries on. ZIP_TRUNCATE discards an archive left by an earlier call,
// which matters where one test writes the same path in several passes.
void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& entry : entries) {
        // The last argument 0 means libzip neither copies nor frees the bytes. It reads them at
        // zip_close, so the entries must outlive that call.
        zip_source_t* source =
            zip_source_buffer(archive, entry.second.data(), entry.second.size(), 0);
        // zip_file_add returns the new entry's index, 0 for the first one, and -1 on failure.
        ASSERT_GE(zip_file_add(archive, entry.first.c_str(), source, 0), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A stored request as the statistics server writes it; `install` is the record's install
// object and `files` its attachments, both as JSON text.
std::string StoredRecord(const std::string& install, const std::string& files = "[]") {
    // Plain concatenation without escaping: both arguments must already be valid JSON. The seq
    // stays 1 whatever the number in the file name.
    return R"({"seq":1,"route":"stats","target":"/api/common_json_post/","json_data":{"app":{},)"
           R"("install":)" +
           install + R"(},"files":)" + files + "}";
}

// One log serves both the failure and the success tests, so it holds a failed attempt followed by
// a successful one. The url_err(56) line comes twice to exercise the repeat count. The two slow
// link lines differ in their IDs (1 to 10, 6 to 11) but name the same two addresses, so they
// become equal once addresses replace the IDs.
const char* const kLog =
    "Setup Init. Version 1.2.2.1\r\n"
    "00:00:31 :SetupDlg::OnBtnInstall, eInstall(0).\r\n"
    "00:00:32 :Download_CheckPing: ID(0), Invalid(true), time(0).\r\n"
    "00:00:32 :Download_GetDownloadFileLenth : result(-1), url_err(56).\r\n"
    "00:00:32 :Download_CheckPing: ID(1), Invalid(true), time(0).\r\n"
    "00:00:32 :Download_GetDownloadFileLenth : result(-1), url_err(56).\r\n"
    "00:00:32 :Download_CheckDownload: ERROR : con't find Ama now.\r\n"
    "00:00:32 :Error : BeginDownload (CheckDownload(siItem) != S_OK).\r\n"
    "00:00:34 :Download Finish Result : failed(4).\r\n"
    "00:00:34 :Download Failed. Show retry.\r\n"
    "00:00:39 :Download_Dispatch : link stalled, ID(3) (127.0.0.15:4002), moved to "
    "(http://dl.localhost:4003/download/a.exe).\r\n"
    "00:00:40 :Download_Dispatch : slow link, ID(1) (127.0.0.15:4002), its rest taken over by "
    "ID(10) (127.0.0.11:4001).\r\n"
    "00:00:40 :Download_Dispatch : slow link, ID(6) (127.0.0.15:4002), its rest taken over by "
    "ID(11) (127.0.0.11:4001).\r\n"
    "00:00:41 :Download Finish Result : succeed(5).\r\n";

class DemoSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "install.log", kLog);
        WriteFile(dir / "stage.env",
                  "DEMO_STAGE_MIRRORS='http://127.0.0.11:4001/download/a.exe "
                  "http://127.0.0.15:4002/download/a.exe http://dl.localhost:4003/download/a.exe'\n"
                  "DEMO_STAGE_MIRROR_KINDS='healthy trickling cdn'\n");
        std::filesystem::create_directory(dir / "stats");
        // The start record precedes the close record, so the expected outcomes also show that the
        // program does not report this first status.
        WriteFile(dir / "stats/0001.json", StoredRecord(R"({"install_status":"start"})"));
    }

    // The close record of a failed download, with the archive attached when `archive`.
    void FailedClose(bool archive) {
        // Without the archive the record lists no attachment at all, which differs from listing
        // one whose file is gone.
        std::string files = "[]";
        if (archive) {
            WriteZip(dir / "stats/0002-file-installEx.zip",
                     {{"devcon.log", std::string(300, 'd')}, {"install.log", kLog}});
            // The stored name must equal the name of the zip written above into the stats folder,
            // as it is what ties the record to the file.
            files =
                R"([{"field":"file","filename":"installEx.zip","stored":"0002-file-installEx.zip","size":1}])";
        }
        WriteFile(dir / "stats/0002.json",
                  StoredRecord(R"({"install_status":"downLoad_fail","close_way":"botton",)"
                               R"("download_last_error":"DownloadCheckUrlError","curl_error":0,)"
                               R"("detail_failure_reason":"11 - DownloadCheckUrlError",)"
                               R"("all_url_info":[{"invalid":0,"domain":"127.0.0.15:4002",)"
                               R"("ping":1,"is_full":0,"web_file_size_kb":0},)"
                               R"({"invalid":0,"domain":"","ping":0}]})",
                               files));
    }

    // Tests append further options such as --size to this list, so every flag here is directly
    // followed by its value.
    std::vector<std::string> Args(const std::string& scenario) {
        return {"--stats", dir / "stats",     "--log",      dir / "install.log",
                "--stage", dir / "stage.env", "--scenario", scenario};
    }

    TempDir dir;
};

}  // namespace

// For the dead scenario a failed download is the expected end, hence exit code 0.
TEST_F(DemoSummaryTest, DeadRunShowsTheCloseRecordTheArchiveAndTheLogLinesOfTheFailure) {
    FailedClose(true);
    CommandRun result = RunSummary(Args("dead"));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    // Taken from the log itself, so that editing kLog does not break the expected size of the
    // archived install.log.
    const std::string logSize = std::to_string(std::string(kLog).size());
    for (const std::string& text : std::vector<std::string>{
             "Outcome:        downLoad_fail (as expected)", "close_way              botton",
             "detail_failure_reason  11 - DownloadCheckUrlError",
             "127.0.0.15:4002            trickling  ping 1, size right 0",
             "0002-file-installEx.zip", "devcon.log             300 bytes",
             "install.log            " + logSize + " bytes",
             "00:00:31 :SetupDlg::OnBtnInstall, eInstall(0).",
             "00:00:32 :Download_GetDownloadFileLenth : result(-1), url_err(56). (2 times)",
             "00:00:34 :Download Failed. Show retry."})
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    // The first three of these texts do occur in the log: the check is that the program selects
    // the lines about the failure rather than printing the whole log.
    for (const char* text : {"Setup Init.", "Download_CheckPing", "slow link", "domain-"})
        EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
}

// The exit codes told apart here are 0 for an outcome that fits the scenario, 1 for one that does
// not or for a missing archive, and 2 for an unknown scenario. The same failed close gives 0 under
// dead and 1 under demo.
TEST_F(DemoSummaryTest, VerdictFollowsTheScenario) {
    struct Case {
        const char* scenario;
        bool archive;
        int code;
        const char* says;
    } cases[] = {
        {"dead", true, 0, "(as expected)"},           {"dead", false, 1, "no readable log archive"},
        {"demo", true, 1, "(expected success)"},      {"slow-tail", true, 1, "(expected success)"},
        {"nonsense", true, 2, "usage: demo-summary"},
    };
    for (const Case& c : cases) {
        FailedClose(c.archive);
        // The passes share one folder, so the archive from the pass before is still there and has
        // to go.
        if (!c.archive) std::filesystem::remove(dir / "stats/0002-file-installEx.zip");
        CommandRun result = RunSummary(Args(c.scenario));
        EXPECT_EQ(result.exitCode, c.code) << c.scenario << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.scenario << "\n"
                                                                 << result.output;
    }
}

TEST_F(DemoSummaryTest, SlowTailNamesTheTricklingMirrorAndTheEndGame) {
    // The third domain, .cvcdn.net, is not an address of the stage; its 2000 KiB are expected on
    // the row of dl.localhost:4003, the stage's cdn entry.
    WriteFile(dir / "stats/0002.json",
              StoredRecord(R"({"install_status":"success","close_way":"botton",)"
                           R"("download_second":12,"download_time_string":"00:00:12",)"
                           R"("used_url_info":[)"
                           R"({"domain":"127.0.0.11:4001","download_file_size_kb":153560},)"
                           R"({"domain":"127.0.0.15:4002","download_file_size_kb":40},)"
                           R"({"domain":".cvcdn.net","download_file_size_kb":2000}]})"));
    std::vector<std::string> args = Args("slow-tail");
    // 157286400 bytes divided by 1048576 is exactly 150, which gives the 150.0 MiB expected below.
    args.insert(args.end(), {"--size", "157286400"});
    CommandRun result = RunSummary(args);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* text :
         {"Outcome:        success (as expected)", "Download:       00:00:12 (12 s)",
          "150.0 MiB in 12 s", "127.0.0.11:4001            healthy        153560 KiB",
          "Trickling mirror: 127.0.0.15:4002, which delivered 40 KiB",
          // The end game names the mirrors as the lists above do, the CDN by its address.
          "00:00:39 :Download_Dispatch : link stalled on 127.0.0.15:4002 (trickling), moved to "
          "dl.localhost:4003 (cdn).",
          "00:00:40 :Download_Dispatch : slow link on 127.0.0.15:4002 (trickling), its rest "
          "taken over by 127.0.0.11:4001 (healthy). (2 times)",
          "dl.localhost:4003          cdn              2000 KiB",
          "00:00:41 :Download Finish Result : succeed(5)."})
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    // All three occur in the inputs, so their absence shows that the earlier failed attempt is
    // left out, and that IDs and the recorded CDN domain are replaced by stage addresses.
    for (const char* text : {"Download Failed.", "ID(", ".cvcdn.net"})
        EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}

// Runs that the demo user ended: what was (not) downloaded, and a verdict that names the
// stage instead of holding the run against its scenario's success.
TEST_F(DemoSummaryTest, ACancelledRunSaysWhereTheUserCancelledAndWhatWasDownloaded) {
    // The install text holds the members without their braces, which the loop adds. The status
    // strings count exactly as spelled. In the first case 225:39:05 equals 812345 s (810000 + 2340
    // + 5), yet with progress 0 no duration may be shown as a download time.
    struct Case {
        const char* install;
        std::vector<std::string> says, never;
    } cases[] = {
        {R"("install_status":"cancel","download_second":812345,"progress_rate":0,)"
         R"("download_time_string":"225:39:05","average_speed_string":"0B")",
         {"Download:       nothing downloaded",
          "Outcome:        cancel (cancelled by the user at "
          "the countdown)"},
         {"(812345 s)", "expected success", "MiB in"}},
        {R"("install_status":"donwload_cancel","download_second":1,"progress_rate":7,)"
         R"("download_time_string":"00:00:01","average_speed_string":"2.10MB")",
         {"7 % of 30.0 MiB", "average 2.10 MB/s", "(cancelled by the user at the download at 7 %)"},
         {"30.0 MiB in 1 s", "expected success", "2.10MB/s"}},
        {R"("install_status":"install_cancel","download_second":4,"progress_rate":100,)"
         R"("download_time_string":"00:00:04","average_speed_string":"7.50MB")",
         {"30.0 MiB in 4 s", "(cancelled by the user at the installation)"},
         {"expected success"}},
        {R"("install_status":"success","download_second":4,"progress_rate":100,)"
         R"("download_time_string":"00:00:04","average_speed_string":"8.29MB")",
         {"average 8.29 MB/s", "(as expected)"},
         {"8.29MB", "cancelled"}},
    };
    for (const Case& c : cases) {
        // Overwrites the close record of the pass before, so the program sees one start and one
        // close record each time.
        WriteFile(dir / "stats/0002.json", StoredRecord(std::string("{") + c.install + "}"));
        std::vector<std::string> args = Args("demo");
        // 31457280 bytes are 30.0 MiB: the size is printed as "7 % of" for a partial download and
        // with a time once the progress is 100.
        args.insert(args.end(), {"--size", "31457280"});
        CommandRun result = RunSummary(args);
        for (const std::string& text : c.says)
            EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
        // Guards against contradictory wording, such as a user's cancel reported as a missed
        // success or a raw speed like 2.10MB printed beside its spaced form.
        for (const std::string& text : c.never)
            EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    }
}
