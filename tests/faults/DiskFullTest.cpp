// A download folder on a small file system that fills up mid-download: the engine in its
// own process ends as failed, says which write failed and why, and never hangs. The file
// system is mounted in a private mount namespace of the fetch child, so the host never
// sees it.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>


namespace {

using faulttest::Contains;
using faulttest::FetchProcess;

TEST(FetchDiskFull, SmallFileSystemFillsUpAndTheDownloadFailsWithTheWriteError) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(8 * 1048576);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror a, b;
    a.addr = "127.0.0.2";
    b.addr = "127.0.0.3";
    MirrorServer server(dir / "setup.exe", {a, b});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));
    const std::string downloads = dir / "Downloads";
    ASSERT_EQ(mkdir(downloads.c_str(), 0755), 0);
    const std::string out = downloads + "/Clipvane(1.0).exe";

    auto smallFileSystem = [&downloads] {
        return testsupport::MountSmallFileSystem(downloads.c_str(), "size=4m");
    };
    FetchProcess fetch(dir / "m.xml", out, dir / "fetch.log", dir / "console.txt", smallFileSystem);
    ASSERT_TRUE(fetch.Started());
    int code = fetch.Wait(120);
    if (code == FetchProcess::kPrepareFailed)
        GTEST_SKIP() << "this machine does not let the test mount a small file system "
                        "in a private mount namespace";

    std::string console = testsupport::ReadFile(dir / "console.txt");
    std::string log = testsupport::ReadFile(dir / "fetch.log");
    EXPECT_NE(code, -1) << "fetch did not end: " << console;
    EXPECT_EQ(code, 1) << console;
    EXPECT_TRUE(Contains(console, "fetch: failed: DownloadExeError")) << console;
    EXPECT_TRUE(Contains(log, "Download_WriteAt : cannot write")) << log;
    EXPECT_TRUE(Contains(log, "(No space left on device)")) << log;
    EXPECT_FALSE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
    // The mount lived and died with the child: here the folder is still empty.
    EXPECT_FALSE(testsupport::Exists(out));
}

}  // namespace
