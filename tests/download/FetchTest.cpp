// The fetch tool: a verified file exits 0; anything else exits non-zero with the error name.
#include "tests/download/DownloadFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

namespace {

const std::string kFetch = CV_BINARY_DIR "/tools/fetch/fetch";

struct FetchRun {
    int exitCode = -1;
    std::string output;
};

FetchRun RunFetch(const std::string& arguments) {
    FetchRun run;
    FILE* pipe = popen((kFetch + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(Fetch, VerifiedFileAndFailuresByName) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(2 * 1048576 + 5);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror a, b;
    a.addr = "127.0.0.2";
    b.addr = "127.0.0.3";
    MirrorServer server(dir / "setup.exe", {a, b});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));

    FetchRun ok = RunFetch(dir / "m.xml" + " " + dir / "out.exe" + " --log " + dir / "f.log");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("100.0%"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("mirrors"), std::string::npos) << ok.output;
    EXPECT_EQ(testsupport::ReadFile(dir / "out.exe"), content);
    EXPECT_NE(testsupport::ReadFile(dir / "f.log").find("Download_CheckFinish : Finish download."),
              std::string::npos);

    testsupport::WriteFile(dir / "bad.xml", "<download version=\"1\" size=\"0\"/>");
    FetchRun bad = RunFetch(dir / "bad.xml" + " " + dir / "out2.exe" + " --log " + dir / "f.log");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("ConfigLoadFileSizeError"), std::string::npos) << bad.output;

    FetchRun usage = RunFetch("");
    EXPECT_NE(usage.exitCode, 0);
}
