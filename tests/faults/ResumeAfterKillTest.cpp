// The engine killed at nine tenths of a download and started again: the second run asks
// the mirrors only for what the first did not finish (as the mirror server counts it, not
// as a clock would) and hands over the release, byte for byte.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;
using faulttest::FileMd5;

TEST(FetchResume, KilledAtNinetyPercentTheNextRunFetchesOnlyTheRest) {
    testsupport::TempDir dir;
    const size_t size = 128 * 1048576;
    std::string content = dltest::MakeContent(size, 5);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror mirror;
    mirror.addr = "127.0.0.2";
    mirror.rate = 16 * 1048576;  // per link: the kill lands where the test wants it
    MirrorServer server(dir / "setup.exe", {mirror});
    dltest::ManifestSpec desc = dltest::SpecFor(content, server.Urls());
    testsupport::WriteFile(dir / "m.xml", dltest::ManifestXml(desc));
    const std::string out = dir / "out.exe";
    const std::string partial = out + ".part";

    {
        FetchProcess first(dir / "m.xml", out, dir / "first.log", dir / "first.txt");
        ASSERT_TRUE(first.Started());
        const uint64_t ninetyPercent = size / 10 * 9;
        // Hang guard only.
        for (int i = 0; i < 6000 &&
                        static_cast<uint64_t>(testsupport::AllocatedBytes(partial)) < ninetyPercent;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(static_cast<uint64_t>(testsupport::AllocatedBytes(partial)), ninetyPercent);
        EXPECT_EQ(first.KillNow(), 128 + SIGKILL);
    }
    ASSERT_NE(FileMd5(partial), desc.wholeHash) << "killed too late: nothing left to resume";
    EXPECT_FALSE(testsupport::Exists(out)) << "the unverified file took the final name";

    const uint64_t before = dltest::ServedByMirrors(server, 1, "bytes");
    server.SetRate(0, 0);
    {
        FetchProcess again(dir / "m.xml", out, dir / "again.log", dir / "again.txt");
        EXPECT_EQ(again.Wait(120), 0) << testsupport::ReadFile(dir / "again.txt");
    }
    const uint64_t fetched = dltest::ServedByMirrors(server, 1, "bytes") - before;
    printf("[ figures  ] second run fetched %.1f %% of the file\n", 100.0 * fetched / size);
    EXPECT_LE(fetched, size / 100 * 12);
    EXPECT_TRUE(testsupport::ReadFile(out) == content) << "the release, byte for byte";
    EXPECT_FALSE(testsupport::Exists(partial));
    std::string log = testsupport::ReadFile(dir / "again.log");
    EXPECT_TRUE(Contains(log, "Download_BeginDownload : kept ")) << log;
    EXPECT_TRUE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
}

}  // namespace
