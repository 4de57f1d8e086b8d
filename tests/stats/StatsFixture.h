// A reporter wired to a loopback stats-server, with the install log captured.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ILog.h"
#include "stats/CJsonObject.h"
#include "stats/StatsReporter.h"
#include "tests/support/StatsServer.h"
#include "tests/support/StatsTestConfig.h"
#include "tests/support/TempDir.h"

namespace statstest {

// As a static inside an inline function, the lock is created on first use and is the same one in
// every source file that includes this header.
inline std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

// Hold LogLock() for as long as the returned reference is in use; the function itself does not
// lock.
inline std::string& LogText() {
    static std::string text;
    return text;
}

// The log takes a plain function with no object attached, which is why the captured text is global
// rather than a fixture member.
inline int CaptureSink(const char* text) {
    std::lock_guard<std::mutex> guard(LogLock());
    LogText() += text;
    return 1;
}

// Each test gets its own server, directories and settings. A test may adjust `settings` or the
// server's mode before it calls MakeReporter, runs the reporter, and then inspects StatsPosts()
// and Logged().
class ReporterFixture : public ::testing::Test {
protected:
    ReporterFixture()
        : config(server.StatsUrl(), server.BaseUrl()),
          tmp("TMPDIR", tempDir.Path()),
          homeEnv("HOME", home.Path()),
          configEnv("XDG_CONFIG_HOME", home / ".config"),
          language("LC_ALL", "de_DE.UTF-8") {
        {
            // The captured text outlives a single test, so it is cleared before the sink is
            // installed. The extra scope releases the lock before the log is touched.
            std::lock_guard<std::mutex> guard(LogLock());
            LogText().clear();
        }
        GetLog()->SetSink(CaptureSink);
        settings.statsUrl = server.StatsUrl();
        settings.uuid = "0123456789ABCDEF0123456789ABCDEF";
        settings.productId = "clipvane";
        settings.option = "opt";
        settings.source = "src";
        settings.version = "1221";
        settings.logPath = logDir / "installEx.log";
        settings.domain = "clipvane.example";
        settings.clientId = "1081";
        settings.appName = "Clipvane";
        settings.mail = "";
        settings.installType = "new";
        settings.appIs64 = true;
        settings.systemIs64 = true;
    }
    // Detaches the sink so that later log output is no longer captured for this test.
    ~ReporterFixture() override { GetLog()->SetSink(nullptr); }

    // A reporter whose cookie step has run, so the start record does not wait for it.
    std::unique_ptr<StatsReporter> MakeReporter() {
        auto reporter = std::make_unique<StatsReporter>(settings);
        reporter->SetAppFrom("official");
        reporter->RunCookieStep("");
        return reporter;
    }

    // Returns a copy, so the text can be examined without holding the lock.
    std::string Logged() {
        std::lock_guard<std::mutex> guard(LogLock());
        return LogText();
    }

    // Records that reached the statistics endpoint, in order.
    std::vector<CJsonObject> StatsPosts() {
        // The server also records other requests, such as those for user information. Indexes into
        // this result therefore count statistics posts only and differ from the server's own
        // record numbers.
        std::vector<CJsonObject> posts;
        for (const CJsonObject& record : server.Records()) {
            std::string route;
            record.Get("route", route);
            if (route == "stats") posts.push_back(record);
        }
        return posts;
    }

    // Like Member below, this returns an empty document when the entry is absent, so a chain such
    // as Member(Document(post), "install") carries on and fails in the final comparison.
    static CJsonObject Document(const CJsonObject& post) {
        CJsonObject doc;
        post.Get("json_data", doc);
        return doc;
    }

    static CJsonObject Member(const CJsonObject& doc, const std::string& key) {
        CJsonObject member;
        doc.Get(key, member);
        return member;
    }

    static std::string Text(const CJsonObject& doc, const std::string& key) {
        // A failed read leaves the text untouched, so a member that is missing or not a string
        // shows up as "<absent>" and cannot be confused with an empty string.
        std::string text = "<absent>";
        doc.Get(key, text);
        return text;
    }

    // Members are initialised in the order of declaration, so `server` must come before `config`,
    // `tempDir` before `tmp`, and `home` before the two variables that point into it. They are
    // destroyed in reverse, so each directory outlives the variable that names it.
    testsupport::StatsServer server;
    testsupport::ScopedStatsConfig config;
    testsupport::TempDir logDir;
    testsupport::TempDir tempDir;
    testsupport::ScopedEnv tmp;
    // The debug settings file lives in this home's Documents folder.
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv;
    testsupport::ScopedEnv configEnv;
    testsupport::ScopedEnv language;
    StatsReporterSettings settings;
};

}  // namespace statstest

#include <cjson/cJSON.h>

namespace statstest {

// The member names of an object document, in order.
inline std::string Keys(const CJsonObject& doc) {
    // Prints the document and parses it again with cJSON to walk its members. {"a":1,"b":2} gives
    // "a,b", and a repeated name is listed each time. An empty document does not parse and gives
    // an empty string. Do not pass an array with elements, since those have no name to append.
    std::string keys;
    cJSON* root = cJSON_Parse(doc.ToString().c_str());
    for (cJSON* item = root ? root->child : nullptr; item; item = item->next) {
        if (!keys.empty()) keys += ",";
        keys += item->string;
    }
    // The parsed tree belongs to this function, so the names are copied into `keys` before it is
    // freed. Deleting null does nothing.
    cJSON_Delete(root);
    return keys;
}

}  // namespace statstest
