// The demo stage's slow-tail scenario: four healthy mirrors, one that trickles and the CDN
// host, each listed in the manifest and answering as planned.
#include "tests/support/DemoStage.h"
#include "tests/support/HttpProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

using namespace testsupport;

TEST(DemoStageScenarioTest, SlowTailListsHealthyMirrorsAndOneThatTrickles) {
    DemoStage stage(
        {"--scenario", "slow-tail", "--size", "6M", "--rate", "0", "--trickle-rate", "1K"});
    ASSERT_EQ(stage.Env("DEMO_STAGE_MIRROR_KINDS"),
              "healthy trickling healthy healthy healthy cdn");
    std::vector<std::string> urls = stage.MirrorUrls();
    ASSERT_EQ(urls.size(), 6u);
    EXPECT_NE(urls[1].find("//127.0.0.15:"), std::string::npos) << urls[1];
    const std::string manifest = ReadFile(stage.Env("CV_RESOURCE_OVERRIDES") + "/xml-502.xml");
    for (const std::string& url : urls)
        EXPECT_NE(manifest.find(url), std::string::npos) << url << " is listed";

    // Every mirror tells the right size, so the setup takes the trickling one into use.
    for (const std::string& url : urls) {
        FetchOptions head;
        head.head = true;
        Fetch reply = DoFetch(url, head);
        EXPECT_EQ(reply.status, 200) << url;
        EXPECT_EQ(reply.contentLength, 6 << 20) << url;
    }
    FetchOptions range;
    range.range = "0-65535";
    range.timeoutMs = 60000;
    Fetch healthy = DoFetch(urls[0], range);
    EXPECT_EQ(healthy.status, 206);
    EXPECT_EQ(healthy.body.size(), 65536u);
    // 64 KiB at 1 KiB/s would take a minute: the trickling mirror has sent a fraction.
    range.timeoutMs = 2000;
    Fetch trickling = DoFetch(urls[1], range);
    EXPECT_EQ(trickling.status, 206);
    EXPECT_LT(trickling.body.size(), 32768u);
    EXPECT_NE(ReadFile(stage.Work() + "/stage.out").find("trickling, 1024 bytes/s a connection"),
              std::string::npos);
    EXPECT_TRUE(stage.End());
}

TEST(DemoStageScenarioTest, UnknownScenarioIsRefused) {
    TempDir dir;
    std::string command = std::string(CV_BINARY_DIR "/tools/demo-stage/demo-stage --work '") +
                          dir.Path() + "' --scenario nonsense --no-stdin >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}
