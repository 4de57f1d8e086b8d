// Mirrors that misbehave, met by the engine in its own process: one that accepts and
// never answers, and one that serves a file of the right size with other bytes.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;
using faulttest::FileMd5;
using faulttest::SilentListener;
using Mirror = MirrorServer::Mirror;

Mirror At(const std::string& addr, const std::string& fault = "none") {
    Mirror mirror;
    mirror.addr = addr;
    mirror.fault = fault;
    return mirror;
}

// `code` carries what FetchProcess::Wait returns: the exit code, 128 + signal for a killed child,
// or -1 for one that did not end in time.
struct FetchRun {
    int code = -1;
    double seconds = 0;
    std::string console;
    std::string log;
};

// MakeFile comes first in a test: Source() names the file it writes, and Fetch builds the manifest
// from `content`.
class MirrorFaultTest : public ::testing::Test {
protected:
    void MakeFile(size_t size) {
        content = dltest::MakeContent(size);
        testsupport::WriteFile(dir / "setup.exe", content);
    }
    std::string Source() const { return dir / "setup.exe"; }
    std::string Output() const { return dir / "out.exe"; }

    // Runs the tool once against `urls` and gathers its results. `name` is the stem of the
    // manifest, log and console files, so runs with different names keep separate logs. The output
    // path is the same for each run, so a test that runs twice clears it in between.
    FetchRun Fetch(const std::vector<std::string>& urls, const std::string& name) {
        desc = dltest::SpecFor(content, urls);
        testsupport::WriteFile(dir / (name + ".xml"), dltest::ManifestXml(desc));
        FetchRun run;
        auto start = std::chrono::steady_clock::now();
        {
            FetchProcess fetch(dir / (name + ".xml"), Output(), dir / (name + ".log"),
                               dir / (name + ".txt"));
            // A hang guard: past 180 seconds the child is killed and the code is -1, which matches
            // no exit code expected below.
            run.code = fetch.Wait(180);
        }
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.console = testsupport::ReadFile(dir / (name + ".txt"));
        run.log = testsupport::ReadFile(dir / (name + ".log"));
        printf("[ figures  ] %s: exit %d after %.2f s\n", name.c_str(), run.code, run.seconds);
        return run;
    }

    testsupport::TempDir dir;
    std::string content;
    // Describes the latest Fetch only; its wholeHash is what the tests hold the output against.
    dltest::ManifestSpec desc;
};

TEST_F(MirrorFaultTest, MirrorThatNeverAnswersItsHeadIsLeftOutWithinItsTimeOut) {
    MakeFile(2 * 1048576 + 7);
    SilentListener silent("127.0.0.4");
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
    // BaseUrl() ends at the port, so the path is borrowed from the real server.
    std::string silentUrl = silent.BaseUrl() + server.UrlPath();

    FetchRun run = Fetch({silentUrl, server.Urls()[0], server.Urls()[1]}, "with-others");
    EXPECT_EQ(run.code, 0) << run.console;
    EXPECT_EQ(FileMd5(Output()), desc.wholeHash);
    // Proves the engine did connect to the silent mirror, so the run did not succeed merely by
    // passing it over.
    EXPECT_GE(silent.Accepted(), 1);
    // The size request to the silent mirror ended at its time-out (libcurl's code 28).
    EXPECT_TRUE(Contains(run.log, "Download_GetDownloadFileLenth : result(-1), url_err(28).\n"))
        << run.log;

    // The first run's verified file would otherwise still be there and fail the last check.
    std::remove(Output().c_str());
    FetchRun alone = Fetch({silentUrl}, "alone");
    EXPECT_EQ(alone.code, 1) << alone.console;
    EXPECT_TRUE(Contains(alone.console, "fetch: failed: DownloadCheckUrlError")) << alone.console;
    EXPECT_FALSE(testsupport::Exists(Output()));
}

TEST_F(MirrorFaultTest, RightSizeWrongContentIsRepairedFromAnotherMirrorOrFails) {
    // 4 * 1048576 + 3 is 4194307 bytes, so the fault below reads "corrupt:0:4194307".
    MakeFile(4 * 1048576 + 3);
    // Every byte the bad mirror serves is flipped, so whichever ranges it is given are
    // all wrong.
    std::string everything = "corrupt:0:" + std::to_string(content.size());
    struct Case {
        // Also the file stem given to Fetch, so it has to be unique and fit for a file name.
        const char* name;
        std::vector<Mirror> mirrors;
        int code;
        const char* says;
        bool repairs;  // the mirror that served the damage is never asked to repair it
    } cases[] = {
        {"repaired", {At("127.0.0.2", everything), At("127.0.0.3")}, 0, "fetch: verified", true},
        {"only-mirror", {At("127.0.0.2", everything)}, 1, "fetch: failed: CheckHashError", false},
        {"every-mirror",
         {At("127.0.0.2", everything), At("127.0.0.3", everything)},
         1,
         "fetch: failed: RepairFailError",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one output path, and the engine can resume from a partial file. Bytes
        // left by one case would blur the next; on the first pass there is nothing to remove and
        // the result is ignored.
        std::remove(Output().c_str());
        std::remove((Output() + ".part").c_str());
        MirrorServer server(Source(), c.mirrors);
        FetchRun run = Fetch(server.Urls(), c.name);
        EXPECT_EQ(run.code, c.code) << run.console;
        EXPECT_TRUE(Contains(run.console, c.says)) << run.console << run.log;
        // Compares two booleans, so a repair request in the only-mirror case fails just as a
        // missing one does in the others.
        EXPECT_EQ(Contains(run.log, "Download_RepairData : GetBestURL Info"), c.repairs) << run.log;
        if (c.code == 0) {
            EXPECT_EQ(FileMd5(Output()), desc.wholeHash);
        } else {
            EXPECT_FALSE(testsupport::Exists(Output())) << "an unverified file took its name";
            EXPECT_FALSE(Contains(run.log, "Download_CheckFinish : Finish download.")) << run.log;
        }
    }
}

}  // namespace
