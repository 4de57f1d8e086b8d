// The downloaded file cannot be read back for its verification: the download fails, for
// nothing unverified may reach the installer. The engine runs as a user of the test's own,
// and the test takes that user's right to read the file while the download runs.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <grp.h>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;

constexpr uid_t kLoneUser = 54321;

TEST(FetchUnreadable, FileThatCannotBeReadForVerificationFailsTheDownload) {
    testsupport::TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    std::string content = dltest::MakeContent(4 * 1048576);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror mirror;
    mirror.addr = "127.0.0.2";
    mirror.rate = 512 * 1024;  // no chunk is complete before the test takes the right
    MirrorServer server(dir / "setup.exe", {mirror});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));
    const std::string out = dir / "out.exe";
    // The file as the download writes it, before it verifies.
    const std::string partial = out + ".part";

    auto otherUser = [] {
        return setgroups(0, nullptr) == 0 && setresgid(kLoneUser, kLoneUser, kLoneUser) == 0 &&
               setresuid(kLoneUser, kLoneUser, kLoneUser) == 0;
    };
    FetchProcess fetch(dir / "m.xml", out, dir / "fetch.log", dir / "console.txt", otherUser);
    ASSERT_TRUE(fetch.Started());
    // Hang guard only.
    for (int i = 0; i < 3000 && !testsupport::Exists(partial); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(testsupport::Exists(partial));
    ASSERT_EQ(chmod(partial.c_str(), 0200), 0);  // write only
    int code = fetch.Wait(120);
    if (code == FetchProcess::kPrepareFailed)
        GTEST_SKIP() << "this machine does not let the test run the engine as another user";

    std::string console = testsupport::ReadFile(dir / "console.txt");
    std::string log = testsupport::ReadFile(dir / "fetch.log");
    EXPECT_EQ(code, 1) << console << log;
    EXPECT_TRUE(Contains(console, "fetch: failed: CheckHashError")) << console;
    EXPECT_TRUE(Contains(log, "Download_CheckFinish : the file does not verify")) << log;
    EXPECT_FALSE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
    // What the file holds is the release all the same: only its reading failed. Unchecked,
    // it does not take the final name.
    EXPECT_TRUE(testsupport::ReadFile(partial) == content);
    EXPECT_FALSE(testsupport::Exists(out));
}

}  // namespace
