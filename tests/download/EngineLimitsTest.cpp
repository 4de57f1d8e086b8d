// The limits that keep a download from going on for ever: a range is moved to another
// mirror a few times at most, and a damaged chunk is fetched again a few times at most.
#include "download/schedule/Dispatcher.h"
#include "download/schedule/RepairPlanner.h"
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using dltest::At;

class EngineLimitsTest : public dltest::DownloadFixture {
protected:
    // Starts a download of the test file from urls without waiting for its end.
    void Start(const std::vector<std::string>& urls) {
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(recorder.Callback());
        manifest = dltest::ManifestXml(dltest::SpecFor(content, urls));
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  Output().c_str());
    }

    // Waits until each of the first n links has received data.
    bool WaitAllReceiving(int n) {
        for (int i = 0; i < 3000; ++i) {
            ProgressSnapshot snapshot = Snapshot();
            int receiving = 0;
            for (auto& entry : snapshot.links) {
                if (entry.first < n && entry.second.pos > entry.second.start) ++receiving;
            }
            if (receiving == n) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

}  // namespace

TEST_F(EngineLimitsTest, RangeThatFailsOnEveryMirrorIsMovedOnlySoOften) {
    MakeFile(4 * 1048576);
    // The faster mirror's links finish first and take over part of the slower one's; by
    // then both mirrors answer every new request with an error, so the part goes back and
    // forth between them.
    MirrorServer server(Source(),
                        {At("127.0.0.2", "none", 400000), At("127.0.0.3", "none", 100000)});
    Start(server.Urls());
    ASSERT_TRUE(WaitAllReceiving(4));
    server.SetFault(0, "500");
    server.SetFault(1, "500");
    ASSERT_EQ(recorder.WaitEnd(90), 4) << "the moves never ended";
    EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
    EXPECT_EQ(downloader->GetError(), DispatchFailError);
    int mostMoves = 0;
    for (auto& entry : Snapshot().links) mostMoves = std::max(mostMoves, entry.second.attempts);
    EXPECT_EQ(mostMoves, Dispatcher::kMaxRangeMoves);
    EXPECT_EQ(recorder.EndCount(), 1);
}

TEST_F(EngineLimitsTest, ChunkDamagedByEveryMirrorIsRepairedOnlySoOften) {
    // Ten links of exactly one chunk each; every mirror damages chunk 2 when it serves it.
    MakeFile(10 * 1048576);
    const int64_t chunk = 2 * 1048576;
    std::vector<MirrorServer::Mirror> mirrors;
    for (int i = 2; i <= 6; ++i) {
        mirrors.push_back(
            At("127.0.0." + std::to_string(i), "corrupt:" + std::to_string(chunk + 100) + ":10"));
    }
    MirrorServer server(Source(), mirrors);
    ASSERT_EQ(Download(server.Urls()), 4);
    EXPECT_EQ(downloader->GetError(), RepairFailError);
    auto links = Snapshot().links;
    int repairs = 0;
    for (auto& entry : links) {
        if (entry.first >= 10 && entry.second.start == chunk) ++repairs;
    }
    // Five mirrors: one served the damage, and three of the other four repaired it.
    EXPECT_EQ(repairs, RepairPlanner::kMaxChunkRepairs);
    EXPECT_EQ(recorder.EndCount(), 1);
}
