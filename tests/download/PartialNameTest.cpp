// A download is written under a name that does not pass for the installer (".part"
// appended to the one it was given); the file takes the given name only once it has
// verified, replacing whatever stale file had that name, and a later run resumes from the
// partial name.
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using dltest::At;

class PartialNameTest : public dltest::DownloadFixture {};

constexpr size_t kMiB = 1048576;

}  // namespace

TEST_F(PartialNameTest, OnlyThePartialNameExistsUntilTheFileVerifies) {
    MakeFile(3 * kMiB + 17);
    MirrorServer server(Source(),
                        {At("127.0.0.2", "none", 256 * 1024), At("127.0.0.3", "none", 256 * 1024)});
    // Started by hand, because Download returns only with the end code and the files have to be
    // looked at midway.
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    // Polls for up to 600 * 50 ms, or 30 seconds. Progress above zero shows that the transfer has
    // begun, so the missing final name means something.
    for (int i = 0; i < 600 && recorder.Progress() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(recorder.Progress(), 0);
    EXPECT_TRUE(testsupport::Exists(Partial()));
    EXPECT_FALSE(testsupport::Exists(Output())) << "an unverified file has the final name";

    // The end code is 5 for a verified file and 4 for one that failed its check, as the next test
    // expects.
    ASSERT_EQ(recorder.WaitEnd(90), 5);
    EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
    EXPECT_TRUE(OutputMatches());
    EXPECT_FALSE(testsupport::Exists(Partial())) << "the partial file stayed beside it";
}

// In the second case both mirrors have the same fault, so neither can supply a good copy of what
// the other spoils.
TEST_F(PartialNameTest, AFileThatFailsItsCheckNeverTakesTheFinalName) {
    MakeFile(4 * kMiB);
    struct Case {
        const char* name;
        std::vector<MirrorServer::Mirror> mirrors;
    } cases[] = {
        {"single corrupt mirror", {At("127.0.0.2", "corrupt:1000:10")}},
        {"every mirror corrupt",
         {At("127.0.0.2", "corrupt:2097052:200"), At("127.0.0.3", "corrupt:2097052:200")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed case leaves its partial file behind, and the next one would resume from it
        // instead of starting afresh.
        std::remove(Partial().c_str());
        MirrorServer server(Source(), c.mirrors);
        recorder.Reset();
        EXPECT_EQ(Download(server.Urls()), 4);
        EXPECT_FALSE(testsupport::Exists(Output()));
        EXPECT_TRUE(testsupport::Exists(Partial())) << "kept for a later run to resume";
        // Destroys the downloader while its mirrors still exist, and before the next case removes
        // the partial file.
        downloader.reset();
    }
}

// The first stale file has the right size and differs only in content, so a check of the size
// alone would accept it.
TEST_F(PartialNameTest, AStaleFileWithTheFinalNameIsReplacedByTheVerifiedOne) {
    MakeFile(2 * kMiB + 5);
    struct Case {
        const char* name;
        std::string stale;
    } cases[] = {
        {"another release of the same size", dltest::MakeContent(2 * kMiB + 5, 99)},
        {"a cut copy", content.substr(0, kMiB)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(Output(), c.stale);
        MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls()), 5);
        EXPECT_TRUE(OutputMatches());
        EXPECT_FALSE(testsupport::Exists(Partial()));
        // The mirrors sent exactly one file's worth of bytes: nothing was taken over from the
        // stale file and nothing was fetched twice.
        EXPECT_EQ(dltest::ServedByMirrors(server, 2, "bytes"), content.size());
    }
}

// A complete file is recognised by its content under either name and ends under the final one,
// with any partial file gone. The run still ends with code 5, and the error value and the
// callback's second result tell it from a real download.
TEST_F(PartialNameTest, AWholeFileUnderEitherNameNeedsNoDownload) {
    MakeFile(2 * kMiB + 5);
    struct Case {
        const char* name;
        std::string final;    // absent when empty
        std::string partial;  // absent when empty
        std::string fault = "none";
    } cases[] = {
        // Killed between the check and the rename.
        {"verified under the partial name", "", content},
        {"verified under the final name, a partial left beside it", content,
         content.substr(0, kMiB)},
        // The mirrors are asked while the partial file is read; their answer is not needed.
        {"verified under the partial name, the mirror answering 404", "", content, "404"},
        {"verified under the partial name, the mirror never answering", "", content, "head-hang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends with a verified file under the final name, which would satisfy the next
        // case before its own files were tried.
        std::remove(Output().c_str());
        std::remove(Partial().c_str());
        if (!c.final.empty()) testsupport::WriteFile(Output(), c.final);
        if (!c.partial.empty()) testsupport::WriteFile(Partial(), c.partial);
        MirrorServer server(Source(), {At("127.0.0.2", c.fault)});
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls()), 5);
        EXPECT_EQ(recorder.EndB(), 1) << "reported as nothing to download";
        EXPECT_EQ(downloader->GetError(), NoNeedDownload);
        EXPECT_TRUE(OutputMatches());
        EXPECT_FALSE(testsupport::Exists(Partial()));
        // Counts range requests only, since a mirror may still have received a size probe.
        EXPECT_EQ(dltest::ServedByMirrors(server, 1, "ranges"), 0u);
    }
}
