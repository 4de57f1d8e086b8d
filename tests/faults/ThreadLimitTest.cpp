// The engine in a process that may start only a few threads: a thread that the system
// cannot start ends the download as failed, with a log line, instead of ending the
// process. The limit is the system's own (tasks per user), set for a user of the test's
// own between fork and exec.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;

// A user id that owns no other process on the machine.
constexpr uid_t kLoneUser = 54321;

TEST(FetchThreadLimit, ThreadTheSystemCannotStartFailsTheDownload) {
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    std::string content = dltest::MakeContent(4 * 1048576);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror mirror;
    mirror.addr = "127.0.0.2";
    mirror.rate = 1048576;  // links are still running when the next one starts
    MirrorServer server(dir / "setup.exe", {mirror});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));
    const std::string out = dir / "out.exe";

    // The fetch tool's main thread, the start worker and the chunk digests leave room for
    // one link at most: the second link (or the first, where a sanitizer runs a thread of
    // its own) cannot start.
    auto fewThreads = [] {
        rlimit limit{4, 4};
        return setgroups(0, nullptr) == 0 && setresgid(kLoneUser, kLoneUser, kLoneUser) == 0 &&
               setresuid(kLoneUser, kLoneUser, kLoneUser) == 0 &&
               setrlimit(RLIMIT_NPROC, &limit) == 0;
    };
    FetchProcess fetch(dir / "m.xml", out, dir / "fetch.log", dir / "console.txt", fewThreads);
    ASSERT_TRUE(fetch.Started());
    int code = fetch.Wait(120);
    if (code == FetchProcess::kPrepareFailed)
        GTEST_SKIP() << "this machine does not let the test run the engine as another user";

    std::string console = testsupport::ReadFile(dir / "console.txt");
    std::string log = testsupport::ReadFile(dir / "fetch.log");
    EXPECT_EQ(code, 1) << console << log;
    EXPECT_TRUE(Contains(console, "fetch: failed: DownloadMallocError")) << console;
    EXPECT_TRUE(Contains(log, "Download_Thread : the system could not start")) << log;
    EXPECT_FALSE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
}

}  // namespace
