// A file left at the output path by an earlier run: every chunk whose digest matches is
// kept and only the others are fetched, however they are scattered; a file of another
// release or of another size is fetched whole. The mirrors count what they sent.
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <functional>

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
        testsupport::WriteFile(Output(), c.existing);
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls()), 5);
        EXPECT_TRUE(OutputMatches());
        EXPECT_EQ(dltest::ServedByMirrors(server, 2, "bytes"), c.fetched);
        // What the statistics count is what this run fetched.
        int64_t kilobytes = 0;
        for (auto& entry : downloader->GetUrlKilobytes()) kilobytes += entry.kilobytes;
        EXPECT_NEAR(static_cast<double>(kilobytes), c.fetched / 1024.0, 4.0);
        downloader.reset();
    }
}
