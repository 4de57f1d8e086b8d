// The close record describes the run as it stood when the close report started: its
// outcome word and durations do not move while the user information is slow to come,
// nor with milestones that arrive late, nor from one attempt to the next.
#include "tests/stats/StatsFixture.h"

#include <ostream>
#include <thread>

namespace {

using statstest::ReporterFixture;

// The user-profile service answers after this long: later than a second boundary of the
// records' whole-second clock, whenever the close report starts.
constexpr int kUserDelayMs = 2500;

class CloseFiguresTest : public ReporterFixture {
protected:
    CJsonObject CloseInstall(size_t index) {
        std::vector<CJsonObject> posts = StatsPosts();
        if (index >= posts.size()) return CJsonObject();
        return Member(Document(posts[index]), "install");
    }

    static int Number(const CJsonObject& install, const std::string& key) {
        int32_t number = -1;
        install.Get(key, number);
        return number;
    }
};

struct CancelledPhase {
    const char* name;
    bool installStarted;
    const char* word;
    const char* seconds;
};

void PrintTo(const CancelledPhase& phase, std::ostream* out) { *out << phase.name; }

class CancelledPhaseTest : public CloseFiguresTest,
                           public ::testing::WithParamInterface<CancelledPhase> {};

TEST_P(CancelledPhaseTest, SlowUserInformationDoesNotLengthenTheCancelledPhase) {
    const CancelledPhase& phase = GetParam();
    ASSERT_TRUE(server.SetMode("delay:" + std::to_string(kUserDelayMs), "user"));
    auto reporter = MakeReporter();
    reporter->MarkInstallRequested();
    reporter->MarkDownloadStart();
    if (phase.installStarted) {
        DownloadOutcome done;
        done.ok = true;
        reporter->MarkDownloadEnd(done);
        reporter->MarkInstallStart();
    }
    EXPECT_TRUE(reporter->SendCloseReport(CloseInfo()));
    CJsonObject install = CloseInstall(0);
    EXPECT_EQ(Text(install, "install_status"), phase.word);
    // Zero or one second: the phase ended when the close began, not when the user
    // information arrived.
    EXPECT_LE(Number(install, phase.seconds), 1) << install.ToString();
    EXPECT_GE(Number(install, phase.seconds), 0) << install.ToString();
}

INSTANTIATE_TEST_SUITE_P(
    Phases, CancelledPhaseTest,
    ::testing::Values(CancelledPhase{"Download", false, "donwload_cancel", "download_second"},
                      CancelledPhase{"Install", true, "install_cancel", "install_second"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run closed before any download began has downloaded for no time at all.
TEST_F(CloseFiguresTest, RunClosedBeforeAnyDownloadReportsNoDownloadTime) {
    struct Case {
        const char* name;
        bool installRequested;
        const char* word;
    } cases[] = {
        {"closed on the welcome page", false, "cancel"},
        {"closed after Install, before the download began", true, "donwload_cancel"},
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reporter = MakeReporter();
        if (c.installRequested) reporter->MarkInstallRequested();
        ASSERT_TRUE(reporter->SendCloseReport(CloseInfo()));
        CJsonObject install = CloseInstall(posted++);
        EXPECT_EQ(Text(install, "install_status"), c.word);
        EXPECT_EQ(Number(install, "download_second"), 0) << install.ToString();
    }
}

TEST_F(CloseFiguresTest, MilestonesAfterTheCloseStartedDoNotChangeTheRecord) {
    ASSERT_TRUE(server.SetMode("delay:" + std::to_string(kUserDelayMs), "user"));
    auto reporter = MakeReporter();
    reporter->MarkInstallRequested();
    reporter->MarkDownloadStart();
    const int before = server.Count();
    bool accepted = false;
    std::thread close([&] { accepted = reporter->SendCloseReport(CloseInfo()); });
    // The close report is fetching the user information: the worker's download ends now.
    bool fetching = false;
    for (int i = 0; i < 2000 && !(fetching = server.Count() > before); ++i) Sleep(5);
    DownloadOutcome done;
    done.ok = true;
    done.errorText = "NoError";
    reporter->MarkDownloadEnd(done);
    reporter->MarkInstallStart();
    InstallOutcome installed;
    installed.ok = true;
    reporter->MarkInstallEnd(installed);
    close.join();
    ASSERT_TRUE(fetching);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(reporter->OutcomeWord(), "donwload_cancel");
    CJsonObject install = CloseInstall(0);
    EXPECT_EQ(Text(install, "install_status"), "donwload_cancel");
    EXPECT_LE(Number(install, "download_second"), 1) << install.ToString();
    EXPECT_EQ(Number(install, "install_second"), 0) << install.ToString();
}

// Every attempt fetches the user information again while the service gives none; the
// records of all attempts carry the figures of the first.
TEST_F(CloseFiguresTest, EveryAttemptCarriesTheFiguresOfTheFirst) {
    ASSERT_TRUE(server.SetUserAnswer("{}"));
    ASSERT_TRUE(server.SetMode("delay:1200", "user"));
    ASSERT_TRUE(server.SetMode("res-false", "stats"));
    auto reporter = MakeReporter();
    reporter->MarkInstallRequested();
    reporter->MarkDownloadStart();
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(reporter->SendCloseReport(CloseInfo()));
    ASSERT_EQ(StatsPosts().size(), 3u);
    CJsonObject first = CloseInstall(0);
    EXPECT_LE(Number(first, "download_second"), 1) << first.ToString();
    for (size_t attempt = 1; attempt < 3; ++attempt) {
        CJsonObject later = CloseInstall(attempt);
        for (const char* key : {"download_second", "install_second", "app_run_second"})
            EXPECT_EQ(Number(later, key), Number(first, key)) << key << " of attempt " << attempt;
        EXPECT_EQ(Text(later, "install_status"), "donwload_cancel");
    }
}

}  // namespace
