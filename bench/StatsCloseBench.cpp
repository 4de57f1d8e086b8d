// How long closing takes when the statistics endpoint never answers, with the
// production transfer limits: ten close attempts, each ended by the form post's limit.
// Runs for a few minutes; prints the figures.
#include <chrono>
#include <cstdio>

#include "stats/HttpPost.h"
#include "stats/StatsReporter.h"
#include "tests/support/StatsServer.h"
#include "tests/support/StatsTestConfig.h"
#include "tests/support/TempDir.h"

int main() {
    testsupport::StatsServer server("silent");
    server.SetMode("accept", "user");
    testsupport::ScopedStatsConfig config(server.StatsUrl(), server.BaseUrl());
    testsupport::TempDir logDir;
    StatsReporterSettings settings;
    settings.statsUrl = server.StatsUrl();
    settings.logPath = logDir / "installEx.log";
    StatsReporter reporter(settings);
    reporter.RunCookieStep("");
    std::printf("form post limit %ld ms, %d attempts, %lu ms apart\n", HttpPost::FormTimeLimitMs(),
                StatsReporter::kReportAttempts,
                static_cast<unsigned long>(StatsReporter::kReportPauseMs));
    auto start = std::chrono::steady_clock::now();
    bool accepted = reporter.SendCloseReportWithRetries(CloseInfo());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("close report against a silent endpoint: accepted %d, %.1f s, %d requests\n",
                accepted ? 1 : 0, seconds, server.Count());
    return 0;
}
