/*
 * Runs the web statistics manager against a local test server and checks what it keeps of the
 * server's answer, its Base64 cache file and the log. The fixture points the configuration at that
 * server and at a temporary folder; a typical test prepares a cache, runs one fetch through the
 * fixture's helper and compares the JSON text, the token and the log. The log callback is a plain
 * function, so the captured text lives in a global that the fixture empties before each of its
 * tests. The last two tests need no server: they check the escaping of the request body and the
 * Base64 codec.
 */
#include "stats/WebStatsManager.h"

#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>

#include <chrono>
#include <cstdarg>
#include <mutex>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "stats/Base64.h"
#include "stats/CJsonObject.h"
#include "stats/HttpPost.h"
#include "tests/support/StatsServer.h"
#include "tests/support/StatsTestConfig.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::StatsServer;
using testsupport::TempDir;

// Guards logged, because the callback can run on the manager's worker thread while the test reads
// the text.
std::mutex logLock;
std::string logged;

// A message longer than 4095 characters is cut by vsnprintf but still terminated. Messages are
// joined without a separator, so the line ends the tests expect come from the messages themselves.
void CaptureLog(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(logLock);
    logged += buffer;
}

// Returns a copy made under the lock, so a test can poll while a worker is still appending.
std::string Logged() {
    std::lock_guard<std::mutex> guard(logLock);
    return logged;
}

// A local calendar date in Boost's simple form (YYYY-Mmm-DD), counted back from today.
std::string DaysAgo(int days) {
    return boost::gregorian::to_simple_string(boost::gregorian::day_clock::local_day() -
                                              boost::gregorian::days(days));
}

// The process's current folder, for one test.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder) {
        char buffer[4096];
        // previous stays empty when the folder can't be read; the destructor then changes nothing.
        if (getcwd(buffer, sizeof buffer) != nullptr) previous = buffer;
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~ScopedCurrentFolder() {
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
    }

private:
    std::string previous;
};

// Only the content of "data" is expected in the manager's document; cscode just decides whether
// the answer is accepted.
const char kAnswer[] =
    R"({"cscode":0,"data":{"api_version":3,"user_info":{"token_id":"fresh-token"},"plan":"new"}})";

class WebStatsManagerTest : public ::testing::Test {
protected:
    WebStatsManagerTest() : config(server.StatsUrl(), server.BaseUrl()) {
        std::lock_guard<std::mutex> guard(logLock);
        logged.clear();
        web.appId = "1081";
        web.appPlatform = "x64";
        web.machineId = "00-1a-2b-3c-4d-5e";
        web.domain = "clipvane.example";
        web.cacheDir = dir.Path() + "/";
        EXPECT_TRUE(server.SetUserAnswer(kAnswer));
    }

    // Has to run before Fetch, whose new manager starts from this file.
    void WriteCache(const std::string& document) {
        testsupport::WriteFile(dir / WebStatsManager::kCacheFileName, Base64Encode(document));
    }

    // The fetch as the reports run it: start, wait until idle, read, stop.
    std::string Fetch(std::string* token = nullptr) {
        // A new manager for each call, so cases run in a loop carry nothing over in memory.
        auto manager = CreateWebStatsManager(web);
        EXPECT_TRUE(manager != nullptr);
        manager->SetLogCallback(CaptureLog);
        EXPECT_TRUE(manager->Init());
        manager->StartCheckNewVersion();
        while (!manager->IsIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = manager->GetUserInfoJson();
        if (token) *token = manager->GetTokenId();
        manager->StopWorkers();
        return text;
    }

    // Declared before config, which takes its URLs from this server in the constructor; members
    // are built in this order and destroyed in reverse.
    StatsServer server;
    testsupport::ScopedStatsConfig config;
    TempDir dir;
    WebStatsConfig web;
};

TEST_F(WebStatsManagerTest, AcceptedAnswerBecomesTheCacheWithTodaysDate) {
    std::string token;
    std::string text = Fetch(&token);
    // Compared as text, so the order counts: the members of "data" as sent, then update_time at
    // the end.
    EXPECT_EQ(text, R"({"api_version":3,"user_info":{"token_id":"fresh-token"},"plan":"new",)"
                    R"("update_time":")" +
                        WebStatsManager::TodayText() + "\"}");
    EXPECT_EQ(token, "fresh-token");
    EXPECT_EQ(Logged(), "Check web api version,3.0\n");
    std::string target, body;
    CJsonObject record = server.Record(0);
    record.Get("target", target);
    record.Get("body_text", body);
    EXPECT_EQ(target, "/api/user/info");
    EXPECT_EQ(body,
              R"({"machine_id":"00-1a-2b-3c-4d-5e", "email":"", "domain":"clipvane.example", )"
              R"("app_id":"1081", "app_platform":"x64", "app_version":"1"})");
    // This system never writes the cache file.
    EXPECT_FALSE(std::ifstream(dir / WebStatsManager::kCacheFileName).good());
}

// The server offers version 3 with fresh-token in every case. The age limit is inclusive: 30 days
// is kept, 31 days is replaced. A missing user_info is accepted, while a user_info with an empty
// token is not.
TEST_F(WebStatsManagerTest, CacheRules) {
    struct Case {
        const char* name;
        std::string cache;
        bool kept;
    };
    const std::string today = WebStatsManager::TodayText();
    const Case cases[] = {
        {"same version, token, fresh date",
         R"({"api_version":3,"user_info":{"token_id":"old"},"update_time":")" + today + "\"}",
         true},
        {"30 days old",
         R"({"api_version":3,"user_info":{"token_id":"old"},"update_time":")" + DaysAgo(30) + "\"}",
         true},
        {"no user_info", R"({"api_version":3,"update_time":")" + today + "\"}", true},
        {"31 days old",
         R"({"api_version":3,"user_info":{"token_id":"old"},"update_time":")" + DaysAgo(31) + "\"}",
         false},
        {"no update_time", R"({"api_version":3,"user_info":{"token_id":"old"}})", false},
        {"unparsable date",
         R"({"api_version":3,"user_info":{"token_id":"old"},"update_time":"soon"})", false},
        {"other version",
         R"({"api_version":2,"user_info":{"token_id":"old"},"update_time":")" + today + "\"}",
         false},
        {"empty token",
         R"({"api_version":3,"user_info":{"token_id":""},"update_time":")" + today + "\"}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteCache(c.cache);
        std::string text = Fetch();
        if (c.kept) {
            // Comparing the whole text also shows that a kept cache doesn't get a new update_time.
            EXPECT_EQ(text, c.cache);
        } else {
            CJsonObject doc(text);
            std::string token, updated;
            CJsonObject userInfo;
            doc.Get("user_info", userInfo);
            userInfo.Get("token_id", token);
            doc.Get("update_time", updated);
            EXPECT_EQ(token, "fresh-token");
            EXPECT_EQ(updated, today);
        }
    }
}

TEST_F(WebStatsManagerTest, RefusedAnswersLeaveTheCacheAndSayWhy) {
    // With version 1 and no update_time this cache would be replaced by an accepted answer, so
    // getting it back unchanged shows that the answer was refused.
    const std::string cache = R"({"api_version":1,"user_info":{"token_id":"kept"}})";
    struct Case {
        std::string answer;
        std::string line;
    };
    // In turn: a code other than 0, a code sent as text, no "data", and "data" without
    // api_version, which is logged as version 0.1.
    const Case cases[] = {
        {R"({"cscode":1})", "Get cscode from Web stats failed, {\"cscode\":1}\n"},
        {R"({"cscode":"0","data":{}})", "Get cscode from Web stats failed, "},
        {R"({"cscode":0})", "Get data from Web stats failed, {\"cscode\":0}\n"},
        {R"({"cscode":0,"data":{"user_info":{}}})",
         "Check web api version,0.1\nParse api version failed,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        {
            std::lock_guard<std::mutex> guard(logLock);
            // The fixture empties the log once per test, so each case has to do it again for the
            // prefix check below.
            logged.clear();
        }
        WriteCache(cache);
        ASSERT_TRUE(server.SetUserAnswer(c.answer));
        EXPECT_EQ(Fetch(), cache);
        // rfind from position 0 can match only at the start, which makes this a prefix test; the
        // expected lines may stop before the rest of the message.
        EXPECT_EQ(Logged().rfind(c.line, 0), 0u) << Logged();
    }
    // The server's own cscode mode.
    ASSERT_TRUE(server.SetMode("cscode:1", "user"));
    WriteCache(cache);
    EXPECT_EQ(Fetch(), cache);
}

TEST_F(WebStatsManagerTest, UnreachableServiceIsLogged) {
    int closed;
    {
        // A server started and ended again leaves a port that was free a moment ago, so the
        // connection is expected to be refused rather than to time out.
        StatsServer gone;
        closed = gone.Port();
    }
    testsupport::ScopedStatsConfig unreachable("", "http://127.0.0.1:" + std::to_string(closed));
    // Not empty at first, so the check below proves that Fetch overwrote it.
    std::string token = "x";
    EXPECT_EQ(Fetch(&token), "");
    EXPECT_EQ(token, "");
    EXPECT_EQ(Logged(), "error curl post: Couldn't connect to server\n");
}

TEST_F(WebStatsManagerTest, NoCacheFileStartsEmptyAndLogsNothing) {
    auto manager = CreateWebStatsManager(web);
    manager->SetLogCallback(CaptureLog);
    EXPECT_EQ(manager->GetUserInfoJson(), "");
    EXPECT_EQ(manager->GetTokenId(), "");
    // Idle also holds before any check has been started.
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(manager->GetTokenFromCookies("/nowhere/", 0, nullptr), 0);
    EXPECT_EQ(Logged(), "");
}

TEST_F(WebStatsManagerTest, CacheFileIsBase64OfTheDocument) {
    web.writeCache = true;
    std::string text = Fetch();
    std::string file = testsupport::ReadFile(dir / WebStatsManager::kCacheFileName);
    EXPECT_EQ(file, Base64Encode(text));
    // Decoding stops at the first character outside the alphabet, so a line break would cut the
    // document short.
    EXPECT_EQ(file.find_first_of("\r\n"), std::string::npos);
    // A second manager starts from the file.
    auto manager = CreateWebStatsManager(web);
    EXPECT_EQ(manager->GetUserInfoJson(), text);
    EXPECT_EQ(manager->GetTokenId(), "fresh-token");
}

// Without a cache folder there is no cache file: one that a web page left in the folder
// the setup was started from (usually Downloads) supplies nothing, and nothing is
// written there.
TEST_F(WebStatsManagerTest, WithoutACacheFolderNoFileIsReadOrWritten) {
    // Version 3, a token and today's date satisfy the cache rules, so only the missing folder can
    // keep this document out.
    WriteCache(R"({"api_version":3,"user_info":{"token_id":"planted"},"update_time":")" +
               WebStatsManager::TodayText() + "\"}");
    const std::string planted = testsupport::ReadFile(dir / WebStatsManager::kCacheFileName);
    ScopedCurrentFolder inDownloads(dir.Path());
    web.cacheDir.clear();
    // With writing switched on, the unchanged file at the end shows that the empty folder name
    // alone prevents the write.
    web.writeCache = true;

    auto manager = CreateWebStatsManager(web);
    EXPECT_EQ(manager->GetUserInfoJson(), "");
    EXPECT_EQ(manager->GetTokenId(), "");
    manager.reset();
    std::string token;
    Fetch(&token);
    EXPECT_EQ(token, "fresh-token");
    EXPECT_EQ(testsupport::ReadFile(dir / WebStatsManager::kCacheFileName), planted);
}

TEST_F(WebStatsManagerTest, StopWorkersDoesNotWaitForATransfer) {
    // Short limits let the transfer to the silent server end by itself within the wait below. They
    // are set before the worker starts.
    HttpPost::SetTimeLimitsForTesting(300, 300);
    ASSERT_TRUE(server.SetMode("silent", "user"));
    auto manager = CreateWebStatsManager(web);
    manager->SetLogCallback(CaptureLog);
    manager->StartCheckNewVersion();
    EXPECT_TRUE(manager->StopWorkers());
    EXPECT_TRUE(manager->IsIdle());
    manager.reset();  // the worker keeps what it needs until its transfer ends
    // At most 500 rounds of 10 ms, about five seconds. With the manager gone, the log is the only
    // sign that the worker has finished.
    for (int i = 0; i < 500 && Logged().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Logged(), "error curl post: Timeout was reached\n");
    // The limits are static and would otherwise carry over into later tests.
    HttpPost::SetTimeLimitsForTesting(0, 0);
}

TEST(WebStatsRequestBodyTest, ValuesAreEscapedAsJson) {
    WebStatsConfig web;
    web.machineId = "a\"b";
    // The backslash before the quote catches escaping that treats quotes alone: it would pair with
    // the added backslash, and the quote would then end the string.
    web.email = "x\\\",\"injected\":\"1";
    web.domain = "d";
    web.appId = "1081";
    web.appPlatform = "x86";
    std::string body = WebStatsManager::BuildRequestBody(web);
    CJsonObject doc(body);
    ASSERT_FALSE(doc.IsEmpty()) << body;
    std::string value;
    EXPECT_FALSE(doc.Get("injected", value));
    doc.Get("machine_id", value);
    EXPECT_EQ(value, "a\"b");
    doc.Get("email", value);
    EXPECT_EQ(value, web.email);
}

TEST(Base64Test, EncodesAndDecodesWithTheStandardAlphabet) {
    struct Case {
        std::string plain, encoded;
    };
    // One, two and three bytes give two, one and no "=". The bytes ff fe split into 111111 111111
    // 111000, which is 63, 63, 56 or "//4", and so reach the end of the alphabet.
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"\xff\xfe", "//4="},
                          {"{\"a\":1}", "eyJhIjoxfQ=="}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64Decode(c.encoded), c.plain);
    }
    // Decoding stops at the first "=" or at the first character outside the alphabet.
    EXPECT_EQ(Base64Decode("Zm9v\nYg=="), "foo");
    EXPECT_EQ(Base64Decode("Zm8=Zm9v"), "fo");
    // Padding may be missing: "Yg" carries 12 bits, of which 8 make the "b" and the other 4 are
    // dropped.
    EXPECT_EQ(Base64Decode("Zm9vYg"), "foob");
}

}  // namespace
