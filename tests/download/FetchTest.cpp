// The fetch tool: a verified file exits 0; anything else exits non-zero with the error name.
#include "tests/download/DownloadFixture.h"
#include "tests/support/CommandRun.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CommandRun;
using testsupport::RunCommand;

const std::string kFetch = CV_BINARY_DIR "/tools/fetch/fetch";

// Both output streams land in one string, so a test can look for an error name or the progress
// text without knowing which stream carries it. The arguments go into the shell line as they
// stand: a caller quotes what needs quoting, as the --ca path below is.
CommandRun RunFetch(const std::string& arguments) {
    return RunCommand(kFetch + " " + arguments + " 2>&1");
}

}  // namespace

TEST(Fetch, VerifiedFileAndFailuresByName) {
    testsupport::TempDir dir;
    // 2 MiB and 5 bytes make three chunks, the last of only 5 bytes, so a short final chunk is
    // verified too.
    std::string content = dltest::MakeContent(2 * 1048576 + 5);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror a, b;
    a.addr = "127.0.0.2";
    b.addr = "127.0.0.3";
    // The server has to be up before the manifest is written, because the manifest takes its URLs
    // from it.
    MirrorServer server(dir / "setup.exe", {a, b});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));

    CommandRun ok = RunFetch(dir / "m.xml" + " " + dir / "out.exe" + " --log " + dir / "f.log");
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_NE(ok.output.find("100.0%"), std::string::npos) << ok.output;
    EXPECT_NE(ok.output.find("mirrors"), std::string::npos) << ok.output;
    EXPECT_EQ(testsupport::ReadFile(dir / "out.exe"), content);
    EXPECT_NE(testsupport::ReadFile(dir / "f.log").find("Download_CheckFinish : Finish download."),
              std::string::npos);

    // The version is valid, so reading gets as far as the size, and a size of 0 ends the run
    // before any mirror matters.
    testsupport::WriteFile(dir / "bad.xml", "<download version=\"1\" size=\"0\"/>");
    CommandRun bad = RunFetch(dir / "bad.xml" + " " + dir / "out2.exe" + " --log " + dir / "f.log");
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.output.find("ConfigLoadFileSizeError"), std::string::npos) << bad.output;

    CommandRun usage = RunFetch("");
    EXPECT_NE(usage.exitCode, 0);
}

// The extra-CA environment variables belong to the demo build: a program built from the
// system's own libraries, as the setup is, trusts only what its settings name.
TEST(Fetch, TheExtraCaVariablesAreNotReadOutsideTheDemoBuild) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(1048576 + 5);
    testsupport::WriteFile(dir / "setup.exe", content);
    MirrorServer::Mirror mirror;
    mirror.addr = "127.0.0.2";
    mirror.tls = true;
    MirrorServer server(dir / "setup.exe", {mirror});
    testsupport::WriteFile(dir / "m.xml",
                           dltest::ManifestXml(dltest::SpecFor(content, server.Urls())));
    const std::string ca = GetTestTls().caFile;
    const std::string fetch = dir / "m.xml" + " " + dir / "out.exe";

    // Each variable is set alone and names the right CA file, so a failing run means that the
    // variable was ignored, not that its value was bad.
    for (const char* variable : {"CV_DOWNLOAD_CA_FILE", "CV_STATS_CA_FILE"}) {
        SCOPED_TRACE(variable);
        CommandRun ignored = RunCommand(std::string("env ") + variable + "='" + ca + "' " + kFetch +
                                        " " + fetch + " 2>&1");
        EXPECT_NE(ignored.exitCode, 0) << ignored.output;
        EXPECT_NE(ignored.output.find("DownloadCheckUrlError"), std::string::npos)
            << ignored.output;
        // A complete file left here would be accepted without a download, and the --ca run below
        // would then prove nothing.
        EXPECT_FALSE(testsupport::Exists(dir / "out.exe"));
    }
    // The counterpart of the loop: same manifest, mirror and CA file, now named by an option, so
    // the CA alone makes the difference.
    CommandRun named = RunFetch(fetch + " --ca '" + ca + "'");
    EXPECT_EQ(named.exitCode, 0) << named.output;
    EXPECT_EQ(testsupport::ReadFile(dir / "out.exe"), content);
}
