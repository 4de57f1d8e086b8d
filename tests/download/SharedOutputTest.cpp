// The output file belongs to one download: a second download of the same path, here a
// second process, is refused with a clear log line while the first one runs, and the
// first still delivers the release. A finished file stays held until the hand-off holds it.
#include "app/AnsiText.h"
#include "install/HeldInstaller.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/CommandRun.h"
#include "tests/support/ShareProbe.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using dltest::At;

class SharedOutputTest : public dltest::DownloadFixture {};

bool WaitForProgress(dltest::Recorder& recorder) {
    for (int i = 0; i < 600 && recorder.Progress() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return recorder.Progress() > 0;
}

}  // namespace

TEST_F(SharedOutputTest, SecondDownloadOfTheSamePathIsRefusedWhileTheFirstRuns) {
    MakeFile(3 * 1048576 + 11);
    // Slow enough that the first download still runs when the second one starts.
    MirrorServer server(Source(),
                        {At("127.0.0.2", "none", 256 * 1024), At("127.0.0.3", "none", 256 * 1024)});
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    testsupport::WriteFile(dir / "m.xml", manifest);
    const std::string target = Output();
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()), target.c_str());
    ASSERT_TRUE(WaitForProgress(recorder));

    testsupport::CommandRun second =
        testsupport::RunCommand(CV_BINARY_DIR "/tools/fetch/fetch " + dir / "m.xml" + " " + target +
                                " --log " + dir / "second.log" + " 2>&1");
    EXPECT_NE(second.exitCode, 0) << second.output;
    EXPECT_NE(testsupport::ReadFile(dir / "second.log").find("is in use by another download"),
              std::string::npos)
        << testsupport::ReadFile(dir / "second.log");

    EXPECT_EQ(recorder.WaitEnd(90), 5);
    EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
    EXPECT_TRUE(OutputMatches());
}

TEST_F(SharedOutputTest, TheFinishedFileIsHeldUntilTheHandOffHoldsIt) {
    MakeFile(2 * 1048576 + 5);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
    const dltest::ManifestSpec described = dltest::SpecFor(content, server.Urls());
    ASSERT_EQ(Download(server.Urls()), 5);
    // The setup lets the downloader go before the hand-off begins.
    downloader.reset();
    EXPECT_NE(testsupport::RunShareProbe({"write", Output(), "x"}), "ok");
    EXPECT_NE(testsupport::RunShareProbe({"delete", Output()}), "ok");

    auto held = std::make_unique<HeldInstaller>();
    std::string problem;
    ASSERT_TRUE(held->HoldVerified(Utf8ToWide(Output()), described.wholeHash,
                                   described.chunkHashes, &problem))
        << problem;
    EXPECT_NE(testsupport::RunShareProbe({"write", Output(), "x"}), "ok");
    // Once the hand-off has let it go too, nothing holds it any more.
    held.reset();
    EXPECT_EQ(testsupport::RunShareProbe({"write", Output(), "x"}), "ok");
}
