// One rule decides whether a file is the release, for the download and for the check
// before the hand-off: its whole digest matches, or every 1 MiB chunk matches its digest.
// A release whose chunk digests are right but whose whole-file digest is wrong is therefore
// downloaded, accepted again without a request when it is already there, and passes the
// hand-off's check; a file with one chunk changed passes neither.
#include "download/verify/ChunkVerifier.h"
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using dltest::At;

class ReleaseAcceptanceTest : public dltest::DownloadFixture {};

size_t RangesServed(const MirrorServer& server, size_t mirrors) {
    return static_cast<size_t>(dltest::ServedByMirrors(server, mirrors, "ranges"));
}

}  // namespace

TEST_F(ReleaseAcceptanceTest, ChunkDigestsProveTheReleaseWhenTheWholeDigestIsWrong) {
    MakeFile(3 * 1048576 + 17);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
    dltest::ManifestSpec manifest = dltest::SpecFor(content, server.Urls());
    manifest.wholeHash = std::string(32, 'A');
    std::string text = dltest::ManifestXml(manifest);

    ASSERT_EQ(DownloadWith(text), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(downloader->GetErrorName(), "NoError");
    EXPECT_EQ(ChunkVerifier::Verify(Output().c_str(), manifest.wholeHash, manifest.chunkHashes).result, 1)
        << "the hand-off's check refuses what the download accepted";

    // Present already: accepted by the same rule, without a single range request.
    size_t before = RangesServed(server, 2);
    dltest::Recorder again;
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(again.Callback());
    downloader->StartFromText(text.c_str(), static_cast<int>(text.size()), Output().c_str());
    ASSERT_EQ(again.WaitEnd(60), 5);
    EXPECT_EQ(again.EndB(), 1);
    EXPECT_EQ(downloader->GetError(), NoNeedDownload);
    EXPECT_EQ(RangesServed(server, 2), before);

    // One byte changed in one chunk: neither side takes it.
    {
        std::fstream file(Output(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1048576 + 5);
        file.put(static_cast<char>(content[1048576 + 5] ^ 0x20));
    }
    ChunkVerdict verdict =
        ChunkVerifier::Verify(Output().c_str(), manifest.wholeHash, manifest.chunkHashes);
    EXPECT_EQ(verdict.result, 0);
    EXPECT_EQ(verdict.badChunks, std::vector<int64_t>{1});
}
