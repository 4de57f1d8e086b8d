// Whole downloads against real loopback mirrors (tools/mirror-server) with faults.
#include "download/DownloaderCurl.h"
#include "download/mirrors/MirrorProbe.h"
#include "download/mirrors/MirrorUrl.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <set>

using dltest::Recorder;
using Mirror = MirrorServer::Mirror;

namespace {

using dltest::At;

class DownloadTest : public dltest::DownloadFixture {};

}  // namespace

TEST_F(DownloadTest, ThreeMirrorsDeliverAVerifiedFileAndItsStatistics) {
    MakeFile(5 * 1048576 + 333);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3"), At("127.0.0.4")});
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(downloader->GetStatus(), 5);
    EXPECT_EQ(downloader->GetErrorName(), "NoError");
    EXPECT_EQ(recorder.EndCount(), 1);
    EXPECT_GT(recorder.Progress(), 0);
    EXPECT_GE(recorder.LinkEnds(), 6);

    ProgressSnapshot snapshot = Snapshot();
    EXPECT_EQ(snapshot.linksPlanned, 6);
    EXPECT_EQ(snapshot.downloaded, static_cast<int64_t>(content.size()));
    ASSERT_GE(snapshot.links.size(), 6u);
    EXPECT_EQ(snapshot.links.at(5).end, static_cast<int64_t>(content.size()) - 1);

    auto used = downloader->GetUsedUrlInfo();
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(downloader->GetAllUrlInfo().size(), 10u);
    int64_t kilobytes = 0;
    for (auto& entry : downloader->GetUrlKilobytes()) kilobytes += entry.kilobytes;
    EXPECT_NEAR(static_cast<double>(kilobytes), content.size() / 1024.0, 4.0);
    EXPECT_EQ(downloader->GetCdnKilobytes(), 0.0);
    EXPECT_FALSE(downloader->IsUsingCdn());
    EXPECT_TRUE(downloader->GetSwitchInfo().empty());
    EXPECT_EQ(downloader->GetFailedUrl(), "");
    EXPECT_EQ(downloader->GetCurlError(), 0);
}

TEST_F(DownloadTest, ProgressFromManyLinksNeverStepsBack) {
    MakeFile(6 * 1048576);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3"), At("127.0.0.4")});
    recorder.progressDelay = std::chrono::microseconds(500);
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_GT(recorder.Progress(), 20);
    EXPECT_FALSE(recorder.ProgressWentBack());
    EXPECT_EQ(recorder.LastProgress(), static_cast<int>(content.size()));
}

TEST_F(DownloadTest, SelectionLeavesOutDeadMissingWrongSizeHungAndFullMirrors) {
    MakeFile(1048576 + 99);
    std::vector<Mirror> mirrors = {At("127.0.0.2"),         At("127.0.0.3", "refuse"),
                                   At("127.0.0.4", "404"),  At("127.0.0.5", "wrong-size:1000"),
                                   At("127.0.0.6", "full"), At("127.0.0.7", "head-hang"),
                                   At("127.0.0.8")};
    mirrors[6].flag = "1";  // one character: full
    MirrorServer server(Source(), mirrors);
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());

    auto all = downloader->GetAllUrlInfo();
    ASSERT_EQ(all.size(), 10u);
    struct Expect {
        bool valid;
        int64_t reported;
        bool notFull;
    } expect[] = {
        {true, static_cast<int64_t>(content.size()), true},
        {false, -1, false},
        {false, -1, false},
        {false, 1000, false},
        {true, static_cast<int64_t>(content.size()), false},
        {false, -1, false},
        {true, static_cast<int64_t>(content.size()), false},
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(all[i].url, server.Urls()[i].c_str());
        EXPECT_TRUE(all[i].pingOk);
        EXPECT_EQ(all[i].valid, expect[i].valid);
        EXPECT_EQ(all[i].reportedSize, expect[i].reported);
        EXPECT_EQ(all[i].expectedSize, static_cast<int64_t>(content.size()));
        EXPECT_EQ(all[i].notFull, expect[i].notFull);
        EXPECT_EQ(all[i].host, ExtractHost(server.Urls()[i]));
    }
    EXPECT_FALSE(all[7].valid);
    auto used = downloader->GetUsedUrlInfo();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_STREQ(used[0].url, server.Urls()[0].c_str());
}

TEST_F(DownloadTest, LowerCaseDigestsVerifyTheFileWithoutRefetching) {
    MakeFile(3 * 1048576 + 5);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
    dltest::ManifestSpec desc = dltest::SpecFor(content, server.Urls());
    auto lowerCase = [](std::string& digest) {
        for (auto& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lowerCase(desc.wholeHash);
    for (auto& chunk : desc.chunkHashes) lowerCase(chunk);
    ASSERT_EQ(DownloadWith(dltest::ManifestXml(desc)), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(dltest::ServedByMirrors(server, 2, "bytes"), content.size())
        << "chunks fetched again although the file was right";
}

TEST_F(DownloadTest, HttpsMirrorsAreVerifiedAgainstTheTestCa) {
    MakeFile(2 * 1048576 + 1);
    Mirror a = At("127.0.0.2"), b = At("127.0.0.3");
    a.tls = b.tls = true;
    MirrorServer server(Source(), {a, b});
    ASSERT_EQ(server.Urls()[0].rfind("https://", 0), 0u);

    // Without the test CA the certificates are not trusted: no mirror is usable.
    EXPECT_EQ(Download(server.Urls()), 4);
    EXPECT_EQ(downloader->GetError(), DownloadCheckUrlError);

    SetDownloadCaFile(GetTestTls().caFile);
    Recorder fresh;
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(fresh.Callback());
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    ASSERT_EQ(fresh.WaitEnd(60), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(downloader->GetUsedUrlInfo().size(), 2u);

    // Trust shared between transfers follows the setting: without the CA, no trust again.
    SetDownloadCaFile("");
    std::remove(Output().c_str());
    Recorder again;
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(again.Callback());
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    EXPECT_EQ(again.WaitEnd(60), 4);
    EXPECT_EQ(downloader->GetError(), DownloadCheckUrlError);
}

TEST_F(DownloadTest, StopMidDownloadEndsEverythingWithoutAReport) {
    MakeFile(4 * 1048576);
    MirrorServer server(Source(),
                        {At("127.0.0.2", "none", 100000), At("127.0.0.3", "none", 100000)});
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    EXPECT_TRUE(downloader->IsRunning());
    for (int i = 0; i < 600 && recorder.Progress() == 0; ++i) usleep(20000);
    ASSERT_GT(recorder.Progress(), 0);
    EXPECT_EQ(downloader->Stop(), S_OK);
    EXPECT_FALSE(downloader->IsRunning());
    // Longer than a dispatcher pass: no verification and no report may follow.
    sleep(3);
    EXPECT_EQ(recorder.EndCount(), 0);
    EXPECT_EQ(downloader->GetStatus(), 0);
    for (auto& entry : Snapshot().links) {
        EXPECT_EQ(entry.second.handle, nullptr) << entry.first;
        EXPECT_EQ(entry.second.state, kLinkRetired) << entry.first;
    }
    downloader.reset();
}

TEST_F(DownloadTest, StopWhileMirrorsAreProbedEndsWithoutAReportOrFile) {
    MakeFile(1048576);
    // Each mirror answers its probes a second before the probes' own time-out: probes that
    // ignored the stop would wait for the answers and see them sent.
    std::vector<Mirror> mirrors;
    for (int i = 2; i <= 6; ++i) {
        mirrors.push_back(At("127.0.0." + std::to_string(i)));
        mirrors.back().probeDelayMs = MirrorProbe::kTotalTimeoutSeconds * 1000 - 1000;
    }
    MirrorServer server(Source(), mirrors);
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    for (int i = 0; i < 1500 && server.Stats(4).find("\"heads\":1") == std::string::npos; ++i) {
        usleep(20000);
    }
    EXPECT_EQ(downloader->Stop(), S_OK);
    // Waits for the probes: every probe thread has ended when the downloader is gone.
    downloader.reset();
    EXPECT_EQ(dltest::ServedByMirrors(server, mirrors.size(), "answers"), 0u)
        << "the probes waited for the mirrors' answers after the stop";
    EXPECT_EQ(recorder.EndCount(), 0);
    EXPECT_FALSE(testsupport::Exists(Output()));
    EXPECT_FALSE(testsupport::Exists(Partial()));
}

TEST_F(DownloadTest, StartingAgainRightAfterAFailureReportsOnlyTheNewAttemptsEnd) {
    MakeFile(64 * 1048576);
    // Every range fails, so the attempt fails for good and then reads the whole file to
    // verify it: a start as soon as IsRunning turns false falls into that read.
    MirrorServer server(Source(), {At("127.0.0.2", "reset-after:0")});
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    // IsRunning is true from the start, so the wait ends only when the attempt failed.
    ASSERT_TRUE(dltest::WaitNotRunning(*downloader, 60));
    server.SetFault(0, "none");
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    // The first attempt's end, if it comes at all, comes before the second has started.
    size_t before = recorder.Ends().size();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (recorder.Ends().size() == before && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(dltest::WaitNotRunning(*downloader, 90));
    std::vector<int> ends = recorder.Ends();
    ends.erase(ends.begin(), ends.begin() + static_cast<long>(before));
    EXPECT_EQ(ends, std::vector<int>{5});
    EXPECT_EQ(downloader->GetStatus(), 5);
    EXPECT_TRUE(OutputMatches());
}

TEST_F(DownloadTest, ASetProxyCarriesEveryRequestOfTheDownload) {
    MakeFile(2 * 1048576 + 5);
    // The listed mirror refuses every connection; only the proxy can reach the file.
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3", "refuse")});
    downloader = std::make_unique<DownloaderCurl>();
    DownloadProxy proxy;
    proxy.url = server.BaseUrl(0);
    downloader->SetProxy(proxy);
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, {server.Urls()[1]}));
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    ASSERT_EQ(recorder.WaitEnd(60), 5) << downloader->GetErrorName();
    EXPECT_TRUE(OutputMatches());
    size_t heads = 0, ranges = 0;
    for (auto& request : server.Requests()) {
        EXPECT_EQ(request.mirror, 0u) << request.method << " " << request.target;
        heads += request.method == "HEAD" ? 1 : 0;
        ranges += request.range.empty() ? 0 : 1;
    }
    EXPECT_GE(heads, 1u);
    EXPECT_GE(ranges, 2u);
}

TEST_F(DownloadTest, IgnoreRangeMirrorNeverCorruptsTheFile) {
    MakeFile(3 * 1048576 + 7);
    MirrorServer server(Source(), {At("127.0.0.2", "ignore-range"), At("127.0.0.3")});
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());
    for (auto& entry : Snapshot().links) {
        if (entry.second.url == server.Urls()[0]) {
            EXPECT_EQ(entry.second.pos, entry.second.start) << "bytes written from a 200 reply";
        }
    }
}

TEST_F(DownloadTest, FailedLinkMovesToTheFastestOtherMirror) {
    MakeFile(4 * 1048576);
    MirrorServer server(Source(), {At("127.0.0.2", "reset-after:200000", 400000),
                                   At("127.0.0.3", "none", 150000), At("127.0.0.4")});
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());
    int moved = 0;
    auto snapshot = Snapshot();
    for (auto& entry : snapshot.links) {
        const LinkItem& link = entry.second;
        if (link.url == server.Urls()[0]) {
            EXPECT_NE(link.state, kLinkDone);
        }
        if (link.attempts > 0) {
            ++moved;
            EXPECT_EQ(link.url, server.Urls()[2]) << "replacement " << link.id;
        }
    }
    EXPECT_GE(moved, 1);
}

TEST_F(DownloadTest, FinishedLinkSplitsTheLargestRemainingRange) {
    MakeFile(3 * 1048576);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3", "none", 100000)});
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());
    auto snapshot = Snapshot();
    ASSERT_GT(snapshot.links.size(), 4u);
    std::set<int64_t> planned;
    for (int id = 0; id < 4; ++id) planned.insert(snapshot.links.at(id).start);
    // The fast mirror's links finish first and take over the slow mirror's ranges; on a
    // loaded machine a slow link may also finish and split its sibling, so only the
    // fast mirror's share is asserted.
    int splits = 0, fastSplits = 0, cut = 0;
    for (auto& entry : snapshot.links) {
        const LinkItem& link = entry.second;
        if (link.id >= 4 && link.attempts == 0 && !planned.count(link.start)) {
            ++splits;
            if (link.url == server.Urls()[0]) ++fastSplits;
        }
        // A victim whose end was lowered ended at exactly its new end.
        if (link.id < 4 && link.url == server.Urls()[1] && link.state != kLinkDone) {
            ++cut;
            EXPECT_EQ(link.pos, link.end + 1) << link.id;
        }
    }
    EXPECT_GE(splits, 1);
    EXPECT_GE(fastSplits, 1);
    EXPECT_GE(cut, 1);
}

TEST_F(DownloadTest, StalledLinkIsMovedToAnotherMirror) {
    struct Case {
        const char* name;
        size_t size;
        std::vector<size_t> holes;  // chunks missing from a file an earlier run left; none: fresh
        std::string stall;
        uint64_t otherRate;
    } cases[] = {
        // The other mirror's links take long enough that the stalled ones have gone quiet
        // by the time any link is free to take their rest.
        {"fresh download", 2 * 1048576, {}, "stall-after:65536", 150000},
        // What the earlier run left does not make this one "nearly done": the other
        // mirror's links (512 KiB at 24 kB/s) are still busy when the library's own
        // time-out strikes, some 15 s after the stall; only the stall rule (6 s) moves
        // the stalled links before it fails them.
        {"resumed with 94 % kept", 32 * 1048576, {0, 16}, "stall-after:458752", 24000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(c.size);
        std::remove(Output().c_str());
        std::remove(Partial().c_str());
        if (!c.holes.empty()) {
            std::string earlier = content;
            for (size_t chunk : c.holes) earlier.replace(chunk * 1048576, 1048576, 1048576, '\0');
            testsupport::WriteFile(Partial(), earlier);
        }
        MirrorServer server(Source(),
                            {At("127.0.0.2", c.stall), At("127.0.0.3", "none", c.otherRate)});
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls()), 5);
        EXPECT_TRUE(OutputMatches());
        // Moved by the stall rule, not failed by a time-out: each stalled link was retired
        // where it stopped, keeping what it had received, and the rest went to the other
        // mirror.
        auto links = Snapshot().links;
        int stalled = 0;
        for (auto& entry : links) {
            const LinkItem& link = entry.second;
            if (link.url != server.Urls()[0]) continue;
            ++stalled;
            EXPECT_EQ(link.state, kLinkRetired) << link.id;
            EXPECT_GT(link.pos, link.start) << link.id;
            EXPECT_EQ(link.pos, link.end + 1) << link.id;
            int movedOn = 0;
            for (auto& other : links) {
                const LinkItem& next = other.second;
                if (next.start == link.pos && next.attempts == link.attempts + 1 &&
                    next.url == server.Urls()[1])
                    ++movedOn;
            }
            EXPECT_EQ(movedOn, 1) << link.id;
        }
        EXPECT_EQ(stalled, 2);
        EXPECT_TRUE(downloader->GetSwitchInfo().empty());
        downloader.reset();
    }
}

TEST_F(DownloadTest, CdnFallbackTakesRangesNoOtherMirrorCanServe) {
    MakeFile(2 * 1048576 + 11);
    Mirror cdn = At("127.0.0.1");
    cdn.delayMs = 3000;  // no speed yet when the first failure is dispatched
    MirrorServer server(Source(), {At("127.0.0.2", "reset-after:50000"), cdn});
    std::string cdnUrl = server.Urls()[1];
    cdnUrl.replace(cdnUrl.find("127.0.0.1"), 9, "dl.localhost");
    ASSERT_EQ(Download({server.Urls()[0], cdnUrl}), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_TRUE(downloader->IsUsingCdn());
    auto used = downloader->GetUsedUrlInfo();
    ASSERT_EQ(used.size(), 2u);
    EXPECT_STREQ(used[1].url, cdnUrl.c_str());
    EXPECT_EQ(used[1].host, CdnHostSuffix());
    auto switches = downloader->GetSwitchInfo();
    ASSERT_FALSE(switches.empty());
    EXPECT_EQ(switches[0].host, ExtractHost(server.Urls()[0]));
    EXPECT_EQ(switches[0].kind, 2);
    EXPECT_GT(downloader->GetCdnKilobytes(), 0.0);
}

TEST_F(DownloadTest, OnlyFullMirrorsLeaveFiveLinksOnTheFallback) {
    MakeFile(1048576 + 3);
    MirrorServer server(Source(), {At("127.0.0.2", "full"), At("127.0.0.1")});
    std::string cdnUrl = server.Urls()[1];
    cdnUrl.replace(cdnUrl.find("127.0.0.1"), 9, "dl.localhost");
    ASSERT_EQ(Download({server.Urls()[0], cdnUrl}), 5);
    EXPECT_TRUE(OutputMatches());
    auto snapshot = Snapshot();
    EXPECT_EQ(snapshot.linksPlanned, 5);
    for (int id = 0; id < 5; ++id) EXPECT_EQ(snapshot.links.at(id).url, cdnUrl);
}

TEST_F(DownloadTest, CorruptChunkIsRepairedFromAnotherMirror) {
    MakeFile(4 * 1048576);
    // The damage straddles chunks 1 and 2, which lie in ranges of different mirrors.
    MirrorServer server(Source(), {At("127.0.0.2", "corrupt:2097052:200"), At("127.0.0.3")});
    ASSERT_EQ(Download(server.Urls()), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(downloader->GetRepairUrl(), server.Urls()[1]);
    EXPECT_EQ(recorder.EndCount(), 1);
}

TEST_F(DownloadTest, RepairsRunNoMoreLinksAtOnceThanPlanned) {
    MakeFile(16 * 1048576);
    // One mirror serves another build of the same size: every chunk it wrote is damaged
    // and fetched again from the other, slower one.
    MirrorServer server(
        Source(), {At("127.0.0.2", "corrupt:0:16777216"), At("127.0.0.3", "none", 2 * 1048576)});
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                              Output().c_str());
    size_t peak = 0;
    int planned = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (recorder.EndCount() == 0 && std::chrono::steady_clock::now() < until) {
        ProgressSnapshot snapshot = Snapshot();
        size_t busy = 0;
        for (auto& entry : snapshot.links) busy += entry.second.handle != nullptr ? 1 : 0;
        peak = std::max(peak, busy);
        planned = std::max(planned, snapshot.linksPlanned);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(recorder.WaitEnd(90), 5);
    EXPECT_TRUE(OutputMatches());
    EXPECT_EQ(planned, 4);
    EXPECT_LE(peak, static_cast<size_t>(planned));
    EXPECT_FALSE(downloader->GetRepairUrl().empty());
}

TEST_F(DownloadTest, CorruptFileWithoutAHealthyMirrorFails) {
    struct Case {
        const char* name;
        std::vector<Mirror> mirrors;
        DownloadError error;
    } cases[] = {
        {"single corrupt mirror", {At("127.0.0.2", "corrupt:1000:10")}, CheckHashError},
        {"every mirror corrupt",
         {At("127.0.0.2", "corrupt:2097052:200"), At("127.0.0.3", "corrupt:2097052:200")},
         RepairFailError},
    };
    MakeFile(4 * 1048576);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh download: the file the last case left would be resumed.
        std::remove(Partial().c_str());
        MirrorServer server(Source(), c.mirrors);
        Recorder local;
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(local.Callback());
        manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  Output().c_str());
        EXPECT_EQ(local.WaitEnd(60), 4);
        EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
        EXPECT_EQ(downloader->GetStatus(), 4);
        EXPECT_EQ(downloader->GetError(), c.error);
        downloader.reset();
        EXPECT_EQ(local.EndCount(), 1);
    }
}

TEST_F(DownloadTest, UnwritableOutputFailsCleanly) {
    MakeFile(1048576);
    MirrorServer server(Source(), {At("127.0.0.2")});
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", dir / "no/such/folder/out.exe"},
        {"path longer than 259 characters", dir / std::string(300, 'a')},
        // The download is written under the final name with ".part" appended.
        {"partial name longer than 259 characters",
         dir / std::string(256 - dir.Path().size() - 1, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder local;
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(local.Callback());
        manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  c.path.c_str());
        EXPECT_EQ(local.WaitEnd(60), 4);
        EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
        EXPECT_EQ(downloader->GetError(), DownloadExeError);
        EXPECT_EQ(downloader->GetStatus(), 4);
        downloader.reset();
        EXPECT_EQ(local.EndCount(), 1);
    }
}

TEST_F(DownloadTest, DiskFullFailsCleanly) {
    MakeFile(4 * 1048576);
    // Replies come late, so that the limit below is in place before the first byte arrives.
    Mirror mirror = At("127.0.0.2");
    mirror.delayMs = 1000;
    MirrorServer server(Source(), {mirror});
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        Recorder local;
        int code;
        {
            DownloaderCurl inner;
            inner.SetCallback(local.Callback());
            inner.StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                Output().c_str());
            // A file size limit stands in for a disk that fills up mid-transfer: once the
            // file has its full size, writes beyond 3 MiB fail.
            struct stat info {};
            for (int i = 0; i < 30000 && !(stat(Partial().c_str(), &info) == 0 &&
                                           info.st_size == static_cast<off_t>(content.size()));
                 ++i)
                usleep(1000);
            rlimit limit{3 * 1048576, 3 * 1048576};
            setrlimit(RLIMIT_FSIZE, &limit);
            int end = local.WaitEnd(60);
            dltest::WaitNotRunning(inner);
            code = end == 4 && inner.GetStatus() == 4 && inner.GetError() == DownloadExeError
                       ? 0
                       : 10 + end;
        }
        if (code == 0 && local.EndCount() != 1) code = 3;
        // Bytes were written before the write that failed.
        if (code == 0 && local.Progress() == 0) code = 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
