/*
 * Runs the demo stage as real processes and downloads from it with the real fetch program, then
 * checks that ending the stage leaves no process behind. The DemoStage helper starts the stage and
 * exposes its settings as named values, which supply the manifest paths, mirror URLs and control
 * address used here. The last test skips the helper and runs the stage binary directly to check
 * its exit codes.
 */
#include "tests/support/DemoStage.h"
#include "tests/support/HttpProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

using namespace testsupport;

namespace {

const char* kFetch = CV_BINARY_DIR "/tools/fetch/fetch";

// Runs fetch through the shell and returns its exit code, or -1 if the shell did not exit
// normally. Arguments are wrapped in single quotes, so paths may contain spaces but not a single
// quote.
int RunFetch(const std::string& manifest, const std::string& output, const std::string& log) {
    std::string command = std::string(kFetch) + " '" + manifest + "' '" + output + "' --log '" +
                          log + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The whole demo world: the engine finds the good mirrors among the slow and the dead one
// and verifies the padded release; ending the stage ends every server.
TEST(DemoStageTest, DownloadFromTheStageVerifiesAndEndingStopsEverything) {
    DemoStage stage({"--size", "6M", "--rate", "0", "--slow-rate", "256K"});
    ASSERT_FALSE(stage.Environment().empty());
    const std::string release = stage.Env("DEMO_STAGE_RELEASE");
    // The stage was started with "6M", which means 6 * 1048576 = 6291456 bytes.
    EXPECT_EQ(std::filesystem::file_size(release), 6u << 20);
    EXPECT_EQ(stage.MirrorUrls().size(), 7u);
    EXPECT_NE(stage.Env("DEMO_STAGE_MIRRORS").find("//dl.localhost:"), std::string::npos);
    // There is one word per mirror, in order: seven words for the seven URLs.
    EXPECT_EQ(stage.Env("DEMO_STAGE_MIRROR_KINDS"),
              "healthy slow healthy dead healthy healthy cdn");
    const std::string v1 = stage.Env("CV_RESOURCE_OVERRIDES");
    EXPECT_EQ(ReadFile(v1 + "/xml-501.xml"), ReadFile(v1 + "/xml-502.xml"));
    EXPECT_NE(ReadFile(v1 + "/xml-501.xml").find("version=\"1\""), std::string::npos);
    EXPECT_NE(ReadFile(stage.Env("DEMO_STAGE_MANIFEST_V2") + "/xml-502.xml").find("version=\"2\""),
              std::string::npos);
    // Read before the fetch starts, while the counter must still be zero.
    EXPECT_EQ(DoFetch(stage.Env("DEMO_STAGE_STATS_URL") + "/__control/count").body, "0");

    TempDir out;
    ASSERT_EQ(RunFetch(v1 + "/xml-502.xml", out / "setup.exe", out / "fetch.log"), 0)
        << ReadFile(out / "fetch.log");
    EXPECT_EQ(Md5Hex(ReadFile(out / "setup.exe")), Md5Hex(ReadFile(release)));

    // The process IDs are copied while the stage is running, because they are needed again after
    // End to prove that each process has gone.
    std::vector<pid_t> pids = stage.Pids();
    ASSERT_EQ(pids.size(), 3u);
    for (pid_t pid : pids) EXPECT_TRUE(ProcessExists(pid));
    EXPECT_TRUE(stage.End());
    for (pid_t pid : pids) EXPECT_FALSE(ProcessExists(pid)) << pid;
}

// Every listed mirror refuses until told otherwise; the unlisted control listener answers.
TEST(DemoStageTest, DeadScenarioRefusesUntilMirrorsComeBack) {
    DemoStage stage({"--scenario", "dead", "--size", "5M", "--rate", "0"});
    ASSERT_FALSE(stage.Environment().empty());
    std::vector<std::string> urls = stage.MirrorUrls();
    ASSERT_EQ(urls.size(), 7u);
    FetchOptions head;
    head.head = true;
    head.timeoutMs = 5000;
    EXPECT_NE(DoFetch(urls[0], head).status, 200);
    // Only mirror 0 is told to recover. Mirror 2 must go on refusing below, which shows that the
    // change reaches a single mirror.
    ASSERT_TRUE(stage.Control(0, "fault=none"));
    EXPECT_EQ(DoFetch(urls[0], head).status, 200);
    EXPECT_NE(DoFetch(urls[2], head).status, 200);
}

TEST(DemoStageTest, BadCommandLinesAreRefused) {
    const std::string stage = CV_BINARY_DIR "/tools/demo-stage/demo-stage";
    for (const char* args :
         {"", "--work", "--work /tmp/x --scenario other", "--work /tmp/x --size 0",
          "--work /tmp/x --size 12Q", "--work /tmp/x --seconds -1", "--work /tmp/x --bogus 1"}) {
        int status = std::system((stage + " " + args + " </dev/null >/dev/null 2>&1").c_str());
        // Exit code 2 stands for a command line that cannot be accepted. The well-formed one below
        // fails with 1 instead, because its size is too small.
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
    TempDir dir;
    int status = std::system(
        (stage + " --work " + dir.Path() + " --size 1K </dev/null >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a release smaller than the installer";
}
