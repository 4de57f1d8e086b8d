// The download engine in a process that is killed mid-download and started again: the
// partial file is never taken for the finished one, and the next run delivers the file
// the manifest describes.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;
using faulttest::FileMd5;

MirrorServer::Mirror Slow(const std::string& addr) {
    MirrorServer::Mirror mirror;
    mirror.addr = addr;
    mirror.rate = 256 * 1024;  // the kill lands well before the end
    return mirror;
}

TEST(FetchRestart, KilledMidDownloadThenStartedAgainDeliversOnlyTheVerifiedFile) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(6 * 1048576 + 123);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer server(dir / "setup.exe", {Slow("127.0.0.2"), Slow("127.0.0.3")});
    dltest::ManifestSpec desc = dltest::SpecFor(content, server.Urls());
    testsupport::WriteFile(dir / "m.xml", dltest::ManifestXml(desc));
    const std::string out = dir / "Clipvane(1.0).exe";
    const std::string side = out + ".cfg";
    // Until it verifies the download has a name that does not pass for the installer.
    const std::string partial = out + ".part";

    {
        FetchProcess first(dir / "m.xml", out, dir / "first.log", dir / "first.txt");
        ASSERT_TRUE(first.Started());
        // Hang guard only: at a quarter of a mebibyte per second and link this takes about
        // half a second.
        for (int i = 0; i < 3000 && testsupport::AllocatedBytes(partial) < 512 * 1024; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(testsupport::AllocatedBytes(partial), 512 * 1024);
        EXPECT_FALSE(testsupport::Exists(out));
        EXPECT_EQ(first.KillNow(), 128 + SIGKILL);
    }
    EXPECT_NE(FileMd5(partial), desc.wholeHash);
    EXPECT_FALSE(testsupport::Exists(out));
    EXPECT_FALSE(Contains(testsupport::ReadFile(dir / "first.txt"), "verified"));
    EXPECT_FALSE(testsupport::Exists(side)) << "the engine keeps no side file";

    // Started again while no mirror serves: the partial file stays what it is, a failure.
    server.SetFault(0, "404");
    server.SetFault(1, "404");
    {
        FetchProcess offline(dir / "m.xml", out, dir / "offline.log", dir / "offline.txt");
        EXPECT_EQ(offline.Wait(120), 1);
        std::string console = testsupport::ReadFile(dir / "offline.txt");
        EXPECT_TRUE(Contains(console, "fetch: failed: DownloadCheckUrlError")) << console;
        EXPECT_NE(FileMd5(partial), desc.wholeHash);
        EXPECT_FALSE(testsupport::Exists(out));
    }

    // Started again with the mirrors back (and a side file left from an earlier attempt,
    // which the controller removes, not the engine): a complete, verified file.
    testsupport::WriteFile(side, "left over");
    for (size_t i = 0; i < 2; ++i) {
        server.SetFault(i, "none");
        server.SetRate(i, 0);
    }
    {
        FetchProcess again(dir / "m.xml", out, dir / "again.log", dir / "again.txt");
        EXPECT_EQ(again.Wait(120), 0) << testsupport::ReadFile(dir / "again.txt");
        EXPECT_EQ(FileMd5(out), desc.wholeHash);
        EXPECT_FALSE(testsupport::Exists(partial));
        std::string log = testsupport::ReadFile(dir / "again.log");
        EXPECT_TRUE(Contains(log, "Download_BeginDownload : kept ")) << "resumed: " << log;
        EXPECT_TRUE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
        EXPECT_EQ(testsupport::ReadFile(side), "left over");
    }

    // Once more: the finished file is recognised without a single range request.
    std::string before = server.Stats(0) + server.Stats(1);
    {
        FetchProcess done(dir / "m.xml", out, dir / "done.log", dir / "done.txt");
        EXPECT_EQ(done.Wait(120), 0) << testsupport::ReadFile(dir / "done.txt");
    }
    EXPECT_EQ(FileMd5(out), desc.wholeHash);
    std::string after = server.Stats(0) + server.Stats(1);
    auto ranges = [](const std::string& stats) {
        size_t total = 0, at = 0;
        while ((at = stats.find("\"ranges\":", at)) != std::string::npos) {
            at += 9;
            total += std::stoul(stats.substr(at));
        }
        return total;
    };
    EXPECT_EQ(ranges(after), ranges(before)) << before << " / " << after;
}

}  // namespace
