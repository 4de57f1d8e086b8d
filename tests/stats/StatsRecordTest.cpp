/*
 * Runs a reporter against the fixture's loopback server and checks the JSON of the start and close
 * records it posts, down to the order of the members. A test sets the server mode and settings,
 * makes a reporter, marks the stages of a run on it, sends, and reads the result back through
 * StatsPosts, Document and Member. Keys gives an object's member names joined by commas, so a
 * member that is added, dropped or moved fails the comparison. The marks made before sending,
 * together with the CloseInfo, decide the outcome word and which optional members appear. The
 * StatsTextTest cases need no server and call the text helpers and ApplySwitchRecords directly.
 */
#include <gtest/gtest.h>

#include "stats/StatsText.h"
#include "tests/stats/StatsFixture.h"

namespace {

using statstest::Keys;
using statstest::ReporterFixture;

// Compared as one string with the names in the order sent. The spelling here and in the lists
// below has to match the wire names letter for letter, so a rename must be made on both sides.
const char kStartInstallKeys[] =
    "data_version,uuid,option,source,system_type,localtime,install_status,install_type,silent,"
    "has_mirnex_cookie,has_ludrake_cookie";
// First piece of the expected close record. It has no leading comma, while the pieces that may
// follow begin with one, so plain concatenation yields the same text as Keys.
const char kCloseHead[] =
    "data_version,uuid,option,source,system_language,system_type,install_status,localtime,"
    "amazon_download,show_thankyou,download_last_error,install_last_error,download_second,"
    "download_time_string,install_second,install_time_string,app_run_second,app_runtime_string,"
    "progress_rate,speed_string,average_speed_string,speed,average_speed,auto_install,run_app,"
    "auto_run_app";
// Expected just for the outcomes whose prepare function sets uacKnown, which are success and
// uac_cancel.
const char kUacKeys[] = ",uac_contine,uac_show,uac_dlg_contine,uac_dlg_show";
const char kCloseMiddle[] =
    ",silent,use_cookies_token,has_mirnex_cookie,has_ludrake_cookie,change_install_path,add_plan,"
    "create_desktop,download_amazom_size_kb,version,repair_use_amazom,fail_use_amazom,"
    "timeout_use_amazom,success_use_amazom,repair_link,close_way";

MirrorReport Mirror(const std::string& host, bool valid, int ping, bool notFull, bool pingOk) {
    MirrorReport m;
    m.url = "http://" + host + "/file.exe";
    m.host = host;
    m.valid = valid;
    m.pingMs = ping;
    m.notFull = notFull;
    m.pingOk = pingOk;
    // 1023 bytes above 10 MiB is one byte short of the next KiB: 10486783 / 1024 gives 10240 when
    // cut to a whole number. The record must therefore show 10240 for both sizes, and rounding up
    // would show 10241.
    m.expectedSize = 10 * 1024 * 1024 + 1023;
    m.reportedSize = 10 * 1024 * 1024;
    return m;
}

TEST_F(ReporterFixture, StartRecordCarriesUserInfoAppAndStartInstall) {
    auto reporter = MakeReporter();
    ASSERT_TRUE(reporter->SendStartReport());
    auto posts = StatsPosts();
    // Ends the test on a wrong count, because posts[0] below would otherwise read past the end of
    // an empty list.
    ASSERT_EQ(posts.size(), 1u);
    std::string target;
    posts[0].Get("target", target);
    EXPECT_EQ(target, "/api/common_json_post/?index=common_soft_install");
    EXPECT_EQ(Keys(Member(posts[0], "fields")), "index,json_data");
    EXPECT_EQ(Text(Member(posts[0], "fields"), "index"), "common_soft_install");

    CJsonObject doc = Document(posts[0]);
    // The service's data object first, then app and install.
    EXPECT_EQ(Keys(doc), "api_version,user_info,update_time,app,install");
    EXPECT_EQ(Member(doc, "user_info").ToString(),
              "{\"token_id\":\"stats-server-token\",\"account\":\"loopback\"}");
    CJsonObject app = Member(doc, "app");
    EXPECT_EQ(Keys(app),
              "language,system_version,id,type,version,client_id,app_name,app_from,machine_id,"
              "install_way");
    EXPECT_EQ(Text(app, "id"), "clipvane");
    EXPECT_EQ(Text(app, "type"), "x64");
    EXPECT_EQ(Text(app, "version"), "1221");
    EXPECT_EQ(Text(app, "client_id"), "1081");
    EXPECT_EQ(Text(app, "app_name"), "Clipvane");
    EXPECT_EQ(Text(app, "app_from"), "official");
    EXPECT_EQ(Text(app, "install_way"), "online");

    CJsonObject install = Member(doc, "install");
    EXPECT_EQ(Keys(install), kStartInstallKeys);
    // Starts at a value that cannot pass, so a missing data_version fails the check instead of
    // leaving an indeterminate number.
    int32_t dataVersion = 0;
    install.Get("data_version", dataVersion);
    EXPECT_EQ(dataVersion, 4003);
    EXPECT_EQ(Text(install, "uuid"), settings.uuid);
    EXPECT_EQ(Text(install, "install_status"), "start");
    EXPECT_EQ(Text(install, "install_type"), "new");
    EXPECT_EQ(Text(install, "silent"), "false");
    EXPECT_EQ(Text(install, "has_mirnex_cookie"), "false");
    EXPECT_EQ(Text(install, "has_ludrake_cookie"), "false");
    std::string localtime = Text(install, "localtime");
    // Ten characters of date, an underscore at index 10 and eight characters of time make 19. The
    // length is asserted first so that indexing the string stays within it.
    ASSERT_EQ(localtime.size(), 19u) << localtime;
    EXPECT_EQ(localtime[10], '_');
    // Sending the start report also keeps the token from the user information answer, where later
    // code can read it without another request.
    EXPECT_EQ(GetStatsUserToken(), "stats-server-token");
}

// A refused user information request does not fail the start report. The record goes out with a
// user_info object built from local settings and an empty token, and api_version and update_time
// are absent because they come with the service's answer.
TEST_F(ReporterFixture, WithoutUserInformationTheFallbackObjectIsSent) {
    ASSERT_TRUE(server.SetMode("cscode:1", "user"));
    settings.mail = "user@example.com";
    auto reporter = MakeReporter();
    ASSERT_TRUE(reporter->SendStartReport());
    CJsonObject doc = Document(StatsPosts()[0]);
    EXPECT_EQ(Keys(doc), "user_info,app,install");
    CJsonObject userInfo = Member(doc, "user_info");
    EXPECT_EQ(Keys(userInfo), "machine_id,mail,token_id");
    EXPECT_EQ(Text(userInfo, "mail"), "user@example.com");
    EXPECT_EQ(Text(userInfo, "token_id"), "");
    EXPECT_NE(Logged().find("Get cscode from Web stats failed, {\"cscode\":1}"), std::string::npos);
    // The close record then says that the token was empty.
    ASSERT_TRUE(reporter->SendCloseReport(CloseInfo()));
    CJsonObject install = Member(Document(StatsPosts()[1]), "install");
    EXPECT_EQ(Text(install, "use_cookies_token"), "true");
    // The expected error is 0, so the variable starts at -1. Together with the check on the result
    // of Get, this tells a member that was sent as 0 from one that is absent.
    int32_t error = -1;
    EXPECT_TRUE(install.Get("use_cookies_token_error", error));
    EXPECT_EQ(error, 0);
}

// Puts the reporter into the state that gives one outcome word.
struct OutcomeCase {
    const char* word;
    // A plain function pointer, so the lambdas in the table must capture nothing. What they need
    // comes in through the two arguments, which belong to the pass of the loop that calls them.
    void (*prepare)(StatsReporter&, CloseInfo&);
    // Either empty or starting with a comma, since it is appended directly to kCloseMiddle.
    const char* tail;  // members after close_way
    bool uacMembers;
    // Whether the close record must carry the log archive and the upload_type field.
    bool archive;
};

DownloadOutcome GoodDownload() {
    DownloadOutcome d;
    d.ok = true;
    d.errorText = "Success";
    return d;
}

// The rows differ in how far the run got before closing: nothing requested, download started,
// download ended, install started, install ended. An end mark that is left out is what makes a
// stage count as cancelled rather than failed.
const OutcomeCase kOutcomes[] = {
    {"cancel", [](StatsReporter&, CloseInfo&) {}, "", false, false},
    {"donwload_cancel",
     [](StatsReporter& r, CloseInfo&) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
     },
     "", false, false},
    {"success",
     [](StatsReporter& r, CloseInfo& info) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
         r.MarkDownloadEnd(GoodDownload());
         r.MarkInstallStart();
         r.MarkInstallEnd({true, 0, "", true});
         info.uacKnown = true;
         info.uacShown = true;
         info.uacContinue = true;
         // Success is the one row that sets this, and the one whose expected list contains
         // shellexe_return.
         info.shellexeReturn = 0;
     },
     "", true, false},
    {"uac_cancel",
     [](StatsReporter& r, CloseInfo& info) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
         r.MarkDownloadEnd(GoodDownload());
         r.MarkInstallStart();
         // The marks are the same as in the install_cancel row below. Only the UAC state differs:
         // it is known and shown, but uacContinue is left unset, and that turns the word into
         // uac_cancel.
         info.uacKnown = true;
         info.uacShown = true;
         info.uacDialogShown = true;
     },
     "", true, false},
    {"install_cancel",
     [](StatsReporter& r, CloseInfo&) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
         r.MarkDownloadEnd(GoodDownload());
         r.MarkInstallStart();
     },
     "", false, false},
    {"install_fail",
     [](StatsReporter& r, CloseInfo&) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
         r.MarkDownloadEnd(GoodDownload());
         r.MarkInstallStart();
         // The end mark with a false result separates install_fail from install_cancel. It also
         // adds detail_failure_reason and the archive.
         r.MarkInstallEnd({false, 1603, "InstallerFailed", false});
     },
     ",detail_failure_reason", false, true},
    {"downLoad_fail",
     [](StatsReporter& r, CloseInfo&) {
         r.MarkInstallRequested();
         r.MarkDownloadStart();
         DownloadOutcome d;
         d.errorCode = 16;
         d.errorText = "DispatchFailError";
         // A curl error and a failed link are given here, so curl_error and last_fail_link join
         // the tail. The install_fail row has neither and gets the failure reason alone.
         d.curlError = 28;
         d.lastFailLink = "http://127.0.0.2/file.exe";
         r.MarkDownloadEnd(d);
     },
     ",curl_error,last_fail_link,detail_failure_reason", false, true},
};

TEST_F(ReporterFixture, CloseRecordOfEachOutcome) {
    for (const OutcomeCase& c : kOutcomes) {
        SCOPED_TRACE(c.word);
        // The server and its list of posts live for the whole test, not for one pass, so each pass
        // checks that exactly one post was added and looks at the last one.
        size_t before = StatsPosts().size();
        auto reporter = MakeReporter();
        CloseInfo info;
        c.prepare(*reporter, info);
        // Present in every pass, so the missing attachment of the other outcomes is due to the
        // outcome and not to a lack of log files. Without a log file the two failed outcomes would
        // post no archive either.
        testsupport::WriteFile(tempDir / "devcon.log", "devcon lines\n");
        ASSERT_TRUE(reporter->SendCloseReport(info));
        EXPECT_EQ(reporter->OutcomeWord(), c.word);
        auto posts = StatsPosts();
        ASSERT_EQ(posts.size(), before + 1);
        CJsonObject install = Member(Document(posts.back()), "install");
        // For uac_cancel this gives head, UAC names and middle. For success, shellexe_return
        // stands between the UAC names and the middle.
        std::string expected = std::string(kCloseHead) + (c.uacMembers ? kUacKeys : "") +
                               (std::string(c.word) == "success" ? ",shellexe_return" : "") +
                               kCloseMiddle + c.tail;
        EXPECT_EQ(Keys(install), expected);
        EXPECT_EQ(Text(install, "install_status"), c.word);
        EXPECT_EQ(Text(install, "system_language"), "German");
        EXPECT_EQ(Text(install, "close_way"), "other");
        CJsonObject fields = Member(posts.back(), "fields");
        CJsonObject files = Member(posts.back(), "files");
        if (c.archive) {
            EXPECT_EQ(Text(fields, "upload_type"), c.word);
            EXPECT_EQ(files.GetArraySize(), 1);
        } else {
            EXPECT_EQ(Keys(fields), "index,json_data");
            EXPECT_EQ(files.GetArraySize(), 0);
        }
    }
}

// Follows single values from the reporter, the DownloadOutcome and the CloseInfo into one close
// record, with inputs chosen at rounding limits and with duplicates.
TEST_F(ReporterFixture, CloseRecordValues) {
    auto reporter = MakeReporter();
    reporter->MarkInstallRequested();
    reporter->MarkDownloadStart();
    // 1048577 is one byte above 1 MiB and becomes 1.00MB, while 1024 is still written in bytes, as
    // 1024Byte.
    reporter->UpdateProgress(42, 1048577, 1024, true);
    DownloadOutcome d;
    d.errorCode = 16;
    d.errorText = "DispatchFailError";
    d.curlError = 7;
    d.lastFailLink = "http://127.0.0.2/f";
    d.repairLink = "http://127.0.0.3/f";
    d.cdnKilobytes = 2047.9;
    d.allMirrors = {Mirror("127.0.0.2", true, 12, true, true),
                    Mirror("127.0.0.3", false, 0, false, false)};
    d.usedMirrors = {Mirror("127.0.0.2", true, 12, true, true)};
    // Larger than a 32-bit integer can hold. The digits must arrive uncut in
    // download_file_size_kb.
    d.usedMirrors[0].kilobytes = 5000000000LL;
    ApplySwitchRecords(d, {{"127.0.0.2", 1}, {"127.0.0.2", 1}, {"127.0.0.9", 0}});
    reporter->MarkDownloadEnd(d);
    // Set out of order and with alpha twice: the first value of a name is kept, and the texts come
    // out sorted by name after the number.
    reporter->SetExtraText("zeta", "z");
    reporter->SetExtraText("alpha", "a");
    reporter->SetExtraText("alpha", "second");
    reporter->SetExtraNumber("count", 3);
    CloseInfo info;
    info.closeWay = "botton";
    info.autoInstall = true;
    info.addPlan = false;
    ASSERT_TRUE(reporter->SendCloseReport(info));
    CJsonObject install = Member(Document(StatsPosts().back()), "install");
    std::string keys = Keys(install);
    // The optional members follow close_way in a fixed order: failure details, mirror lists, then
    // the extras. Searching for the joined run of names also proves that nothing stands between
    // them.
    EXPECT_NE(keys.find(",close_way,curl_error,last_fail_link,detail_failure_reason,all_url_info,"
                        "all_url_info_str,used_url_info,used_url_info_str,count,alpha,zeta"),
              std::string::npos)
        << keys;
    int32_t number = 0;
    install.Get("download_amazom_size_kb", number);
    // The fraction of 2047.9 is dropped, not rounded to 2048.
    EXPECT_EQ(number, 2047);
    install.Get("curl_error", number);
    EXPECT_EQ(number, 7);
    install.Get("progress_rate", number);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(Text(install, "detail_failure_reason"), "16 - DispatchFailError");
    EXPECT_EQ(Text(install, "speed_string"), "1.00MB");
    EXPECT_EQ(Text(install, "average_speed_string"), "1024Byte");
    EXPECT_EQ(Text(install, "amazon_download"), "true");
    EXPECT_EQ(Text(install, "timeout_use_amazom"), "true");
    EXPECT_EQ(Text(install, "repair_use_amazom"), "false");
    EXPECT_EQ(Text(install, "repair_link"), "http://127.0.0.3/f");
    EXPECT_EQ(Text(install, "auto_install"), "true");
    EXPECT_EQ(Text(install, "add_plan"), "false");
    EXPECT_EQ(Text(install, "create_desktop"), "true");
    EXPECT_EQ(Text(install, "close_way"), "botton");
    EXPECT_EQ(Text(install, "alpha"), "a");
    EXPECT_EQ(Member(install, "all_url_info").ToString(),
              "[{\"invalid\":1,\"domain\":\"127.0.0.2\",\"ping_time\":12,\"ping\":1,\"is_full\":1,"
              "\"cfg_file_size_kb\":10240,\"web_file_size_kb\":10240},"
              "{\"invalid\":0,\"domain\":\"127.0.0.3\",\"ping_time\":0,\"ping\":0,\"is_full\":0,"
              "\"cfg_file_size_kb\":10240,\"web_file_size_kb\":10240}]");
    // The same mirrors as flat text. Here is_full is the inverse of notFull, so the first mirror
    // gives is_full-0, while the JSON list above writes notFull itself and gives 1.
    EXPECT_EQ(Text(install, "all_url_info_str"),
              "(domain-127.0.0.2,invalid-1,ping_time-12,ping-1,is_full-0)"
              "(domain-127.0.0.3,invalid-0,ping_time-0,ping-0,is_full-1)");
    EXPECT_EQ(Member(install, "used_url_info").ToString(),
              "[{\"invalid\":1,\"domain\":\"127.0.0.2\",\"ping_time\":12,\"ping\":1,\"is_full\":1,"
              "\"cfg_file_size_kb\":10240,\"web_file_size_kb\":10240,"
              "\"download_file_size_kb\":5000000000,\"switch_amazon\":\"true\","
              "\"switch_amazon_reason\":\"timeOut,\"}]");
    EXPECT_EQ(Text(install, "used_url_info_str"),
              "(domain-127.0.0.2,invalid-1,ping_time-12,ping-1,is_full-0,download_size-0"
              "switch_amazon-1,switch_amazon_reason-timeOut,)");
    // The elapsed time varies between runs, so only the HH:MM:SS length is checked. A negative
    // duration would give an empty string.
    EXPECT_EQ(Text(install, "download_time_string").size(), 8u);
}

TEST(StatsTextTest, DurationAndSizeEdges) {
    EXPECT_EQ(DurationText(-1), "");
    EXPECT_EQ(DurationText(0), "00:00:00");
    EXPECT_EQ(DurationText(3661), "01:01:01");
    // Hours are not wrapped into days and may take more than two digits: 360000 / 3600 is 100.
    EXPECT_EQ(DurationText(360000), "100:00:00");
    struct Case {
        int bytes;
        const char* text;
    };
    // A unit begins strictly above its limit, so 1024 stays in bytes and 1048576 is still
    // 1024.00KB, while one byte more moves each to the next unit. A negative size is below both
    // limits and is written in bytes.
    const Case sizes[] = {{0, "0Byte"},           {1024, "1024Byte"},  {1025, "1.00KB"},
                          {1048576, "1024.00KB"}, {1048577, "1.00MB"}, {-5, "-5Byte"},
                          {5 * 1048576, "5.00MB"}};
    for (const Case& c : sizes) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(FailureReasonText(16, "DispatchFailError"), "16 - DispatchFailError");
}

TEST(StatsTextTest, UsedMirrorSummaryAndSwitchReasons) {
    DownloadOutcome d;
    MirrorReport m = Mirror("host1", true, 12, true, true);
    d.usedMirrors = {m};
    // Code 0 stands for repair. The second record for host1 repeats that reason and adds nothing
    // to the text.
    ApplySwitchRecords(d, {{"host1", 0}, {"other", 2}, {"host1", 0}});
    EXPECT_EQ(d.usedMirrors[0].switchReasons, "repair,");
    EXPECT_TRUE(d.cdnForRepair);
    EXPECT_FALSE(d.cdnForFail);  // hosts not in use set nothing
    EXPECT_EQ(UsedUrlSummary(d.usedMirrors),
              "(domain-host1,invalid-1,ping_time-12,ping-1,is_full-0,download_size-1switch_amazon-"
              "1,switch_amazon_reason-repair,)");
    // A second call adds to what the first one left: the new reasons follow "repair," in the order
    // of the records, code 3 as success_new and code 2 as fail. The flag for code 2 is set now
    // because this time the host is in use.
    ApplySwitchRecords(d, {{"host1", 3}, {"host1", 2}});
    EXPECT_EQ(d.usedMirrors[0].switchReasons, "repair,success_new,fail,");
    EXPECT_TRUE(d.cdnForSplit && d.cdnForFail);
}

}  // namespace
