// A statistics endpoint that accepts and never answers, met at closing: the close report
// runs in a process of its own, as when the window has closed, and that process ends once
// every attempt has run into its transfer limit.
#include "stats/HttpPost.h"
#include "tests/faults/SilentListener.h"
#include "tests/stats/StatsFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>

namespace {

using faulttest::SilentListener;
using statstest::ReporterFixture;

// The longest a close report can take when both the statistics endpoint and the user
// information service never answer: the wait for the cookie step, then every attempt
// fetches the user information (JSON post with its retries) and posts the record.
double CloseBoundSeconds(long jsonMs, long formMs) {
    double attempt =
        (HttpPost::kJsonAttempts * jsonMs + formMs + StatsReporter::kReportPauseMs) / 1000.0;
    double cookieWait =
        StatsReporter::kCookieWaitChecks * StatsReporter::kCookieWaitPauseMs / 1000.0;
    return cookieWait + StatsReporter::kReportAttempts * attempt;
}

class LimitsForTest {
public:
    LimitsForTest(long jsonMs, long formMs) { HttpPost::SetTimeLimitsForTesting(jsonMs, formMs); }
    ~LimitsForTest() { HttpPost::SetTimeLimitsForTesting(0, 0); }
};

TEST_F(ReporterFixture, CloseReportToASilentEndpointEndsWithinItsBound) {
    const long jsonMs = 150, formMs = 150;
    LimitsForTest limits(jsonMs, formMs);
    SilentListener silent("127.0.0.1");
    testsupport::ScopedStatsConfig silentConfig(silent.BaseUrl() + "/api/common_json_post/",
                                                silent.BaseUrl());
    settings.statsUrl = silent.BaseUrl() + "/api/common_json_post/";
    // A failed download: the close record goes out with the zipped logs attached.
    testsupport::WriteFile(settings.logPath, "install lines\n");
    testsupport::WriteFile(tempDir / "devcon.log", "devcon lines\n");
    auto reporter = MakeReporter();
    reporter->MarkInstallRequested();
    reporter->MarkDownloadStart();
    DownloadOutcome failed;
    failed.errorCode = 14;
    failed.errorText = "DownloadExeError";
    reporter->MarkDownloadEnd(failed);

    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<bool> cookieStepFinished{true};
        bool accepted = reporter->RunCloseReport(cookieStepFinished, CloseInfo());
        _exit(accepted ? 1 : 0);
    }
    // Hang guard only, far beyond the bound of the shortened limits.
    const double guard = 20 * CloseBoundSeconds(jsonMs, formMs);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::duration<double>(guard))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done != child) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "the close report had not ended after " << seconds << " s";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a silent endpoint cannot have accepted the record";

    // Every attempt reached the endpoint: the user information (with its retries) and the
    // record itself.
    const int expected = StatsReporter::kReportAttempts * (HttpPost::kJsonAttempts + 1);
    for (int i = 0; i < 200 && silent.Accepted() < expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(silent.Accepted(), expected);
    EXPECT_FALSE(testsupport::Exists(logDir / "installEx.zip"));
    printf(
        "[ figures  ] close report against a silent endpoint: %.2f s with %ld/%ld ms limits "
        "(%d connections); bound with the shipped limits %.0f s\n",
        seconds, jsonMs, formMs, silent.Accepted(),
        CloseBoundSeconds(HttpPost::kJsonTimeLimitMs, HttpPost::kFormTimeLimitMs));
}

}  // namespace
