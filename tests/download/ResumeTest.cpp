// A file left under the partial name by an earlier run: every chunk whose digest matches is
// kept and only the others are fetched, however they are scattered; a file of another
// release or of another size is fetched whole. The mirrors count what they sent.
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using dltest::At;

class ResumeTest : public dltest::DownloadFixture {};

constexpr size_t kMiB = 1048576;

// The release with the chunks listed zeroed, as a run that stopped leaves holes.
std::string WithHoles(std::string file, const std::vector<size_t>& chunks) {
    for (size_t chunk : chunks) {
        size_t start = chunk * kMiB;
        size_t n = std::min(kMiB, file.size() - start);
        file.replace(start, n, n, '\0');
    }
    return file;
}

}  // namespace

TEST_F(ResumeTest, OnlyChunksThatDoNotMatchTheirDigestAreFetched) {
    MakeFile(12 * kMiB + 4321);
    const size_t size = content.size();
    std::string damaged = content;
    damaged[6 * kMiB + 77] ^= 0x01;  // in the middle of a kept region
    std::string otherRelease = dltest::MakeContent(size, 99);
    struct Case {
        const char* name;
        std::string existing;
        uint64_t fetched;
    } cases[] = {
        {"one damaged chunk amid kept ones", damaged, kMiB},
        {"scattered holes, the short last chunk among them", WithHoles(content, {0, 3, 4, 9, 12}),
         4 * kMiB + 4321},
        {"holes only", WithHoles(content, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), size},
        {"another release of the same size", otherRelease, size},
        {"one byte longer", content + "x", size},
        {"one chunk shorter", content.substr(0, size - 4321), size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
        // The release verified by the last case would need no download at all.
        std::remove(Output().c_str());
        testsupport::WriteFile(Partial(), c.existing);
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls()), 5);
        EXPECT_TRUE(OutputMatches());
        EXPECT_EQ(dltest::ServedByMirrors(server, 2, "bytes"), c.fetched);
        // What the statistics count is what this run fetched.
        int64_t kilobytes = 0;
        for (auto& entry : downloader->GetUrlKilobytes()) kilobytes += entry.kilobytes;
        EXPECT_NEAR(static_cast<double>(kilobytes), c.fetched / 1024.0, 4.0);
        // The bar counts what is kept as done from the start and never steps back.
        EXPECT_GE(recorder.FirstProgress(), static_cast<int>(size - c.fetched));
        EXPECT_EQ(recorder.LastProgress(), static_cast<int>(size));
        EXPECT_FALSE(recorder.ProgressWentBack());
        EXPECT_EQ(Snapshot().downloaded, static_cast<int64_t>(size));
        downloader.reset();
    }
}

TEST_F(ResumeTest, MoreHolesThanLinksAreAllFetched) {
    MakeFile(12 * kMiB);
    // Six holes for four links: two holes wait until a link is free.
    std::string earlier = WithHoles(content, {0, 2, 4, 6, 8, 10});
    struct Case {
        const char* name;
        std::string fault;
    } cases[] = {
        {"healthy mirrors", "none"},
        // Each link ends with its range complete but its reply unfinished.
        {"mirrors whose bodies run long", "long-body:4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorServer server(Source(), {At("127.0.0.2", c.fault), At("127.0.0.3", c.fault)});
        std::remove(Output().c_str());
        testsupport::WriteFile(Partial(), earlier);
        recorder.Reset();
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(recorder.Callback());
        manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  Output().c_str());
        EXPECT_EQ(recorder.WaitEnd(60), 5);
        EXPECT_TRUE(OutputMatches());
        downloader.reset();
    }
}

TEST_F(ResumeTest, StopDuringTheScanOfALargeFileEndsAtOnce) {
    // A 2 GiB file left by an earlier run (sparse, so that it costs no disk), and a manifest
    // of that size; the mirror is never reached.
    const int64_t size = 2047LL * kMiB;
    dltest::ManifestSpec described;
    described.size = size;
    described.urls = {"http://127.0.0.2:1/download/setup.exe"};
    described.wholeHash = std::string(32, 'A');
    described.chunkHashes.assign(static_cast<size_t>(size / static_cast<int64_t>(kMiB)),
                                 std::string(32, 'B'));
    manifest = dltest::ManifestXml(described);
    struct Case {
        const char* name;
        std::string path;
        int64_t existing;
    } cases[] = {
        {"the release's size, partial name", Partial(), size},
        {"another size, partial name", Partial(), size + 1},
        {"the release's size, final name", Output(), size},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(Output().c_str());
        std::remove(Partial().c_str());
        testsupport::WriteFile(c.path, "");
        ASSERT_EQ(truncate(c.path.c_str(), c.existing), 0);
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(recorder.Callback());
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  Output().c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto start = std::chrono::steady_clock::now();
        downloader.reset();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("[ figures  ] %s: stopped after %.2f s\n", c.name, seconds);
        // A hang guard, not a speed goal: a scan that ignores Stop reads gigabytes first.
        EXPECT_LT(seconds, 3.0);
    }
    std::remove(Output().c_str());
    std::remove(Partial().c_str());
}
