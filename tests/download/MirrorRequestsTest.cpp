// What the download engine sends to mirrors, as the mirrors saw it: the size probe (HEAD, its
// own user agent, redirects followed), the capacity page (a plain GET with no user agent,
// redirects not followed) and the range requests (their user agent and "bytes=first-last"
// for exactly the planned ranges).
#include "download/mirrors/MirrorProbe.h"
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using dltest::At;
using Request = MirrorServer::Request;

constexpr const char* kProbeAgent = "Lavf/55.13.102";
constexpr const char* kRangeAgent = "Downloader";

std::vector<Request> Matching(const std::vector<Request>& log, const std::string& method,
                              const std::string& path) {
    std::vector<Request> found;
    for (const Request& request : log) {
        if (request.method == method && request.path == path) found.push_back(request);
    }
    return found;
}

// "bytes=first-last" for each link of the plan: the file cut into n equal ranges, the last
// one taking the remainder.
std::vector<std::string> PlannedRanges(long long total, int links) {
    std::vector<std::string> ranges;
    long long seg = total / links;
    for (int i = 0; i < links; ++i) {
        long long first = i * seg;
        long long last = i == links - 1 ? total - 1 : first + seg - 1;
        ranges.push_back("bytes=" + std::to_string(first) + "-" + std::to_string(last));
    }
    return ranges;
}

class MirrorRequestsTest : public dltest::DownloadFixture {};

}  // namespace

// Plain and TLS mirrors are asked alike; a TLS mirror answers the capacity page over https,
// so it is asked only once.
class MirrorRequestsOverTest : public MirrorRequestsTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(MirrorRequestsOverTest, ProbesAndRangesCarryTheirAgentsHeadersAndPlannedRanges) {
    const bool tls = GetParam();
    MakeFile(3 * 1048576 + 4321);
    std::vector<MirrorServer::Mirror> mirrors = {At("127.0.0.2"), At("127.0.0.3"), At("127.0.0.4")};
    for (auto& mirror : mirrors) mirror.tls = tls;
    if (tls) SetDownloadCaFile(GetTestTls().caFile);
    MirrorServer server(Source(), mirrors);
    ASSERT_EQ(Download(server.Urls()), 5);
    ASSERT_TRUE(OutputMatches());
    // 3 capacity pages and 6 ranges; the size probes came before them.
    const std::vector<Request> log = server.WaitForRequests(3 + 6, "GET");

    const std::vector<Request> heads = Matching(log, "HEAD", server.UrlPath());
    ASSERT_EQ(heads.size(), 3u) << "one size probe per mirror";
    for (const Request& head : heads) {
        SCOPED_TRACE("HEAD on mirror " + std::to_string(head.mirror));
        EXPECT_EQ(head.userAgent, kProbeAgent);
        EXPECT_EQ(head.headers.Count("User-Agent"), 1);
        EXPECT_FALSE(head.headers.Has("Range"));
        EXPECT_EQ(head.headers.Names(), "host,user-agent,accept");
        EXPECT_EQ(head.status, 200);
    }

    // The capacity page goes over https first; a plain mirror answers the http request after.
    const std::vector<Request> flags = Matching(log, "GET", "/flag.php");
    ASSERT_EQ(flags.size(), 3u) << "one capacity page per mirror";
    for (const Request& flag : flags) {
        SCOPED_TRACE("/flag.php on mirror " + std::to_string(flag.mirror));
        EXPECT_EQ(flag.target, "/flag.php");
        EXPECT_FALSE(flag.headers.Has("User-Agent")) << "the library's default sends none";
        EXPECT_FALSE(flag.headers.Has("Range"));
        EXPECT_EQ(flag.headers.Names(), "host,accept");
        EXPECT_EQ(flag.status, 200);
    }

    const std::vector<Request> gets = Matching(log, "GET", server.UrlPath());
    const std::regex format("bytes=(0|[1-9][0-9]*)-(0|[1-9][0-9]*)");
    std::vector<std::string> ranges;
    for (const Request& get : gets) {
        SCOPED_TRACE("range " + get.range + " on mirror " + std::to_string(get.mirror));
        EXPECT_TRUE(std::regex_match(get.range, format));
        EXPECT_EQ(get.headers.Count("Range"), 1);
        EXPECT_EQ(get.userAgent, kRangeAgent);
        EXPECT_EQ(get.headers.Count("User-Agent"), 1);
        EXPECT_EQ(get.headers.Names(), "host,range,user-agent,accept");
        ranges.push_back(get.range);
    }
    // Loopback mirrors finish every range long before the dispatcher's first pass, so
    // nothing is split or moved: the requests are the plan, two links per mirror.
    std::vector<std::string> planned = PlannedRanges(static_cast<long long>(content.size()), 6);
    std::sort(ranges.begin(), ranges.end());
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(ranges, planned);
    std::map<size_t, int> perMirror;
    for (const Request& get : gets) ++perMirror[get.mirror];
    EXPECT_EQ(perMirror, (std::map<size_t, int>{{0, 2}, {1, 2}, {2, 2}}));
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, MirrorRequestsOverTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Https" : "Http");
                         });

// A size probe and a range follow a redirect and ask the next mirror as they asked the first;
// the capacity page stops at the redirect.
TEST_F(MirrorRequestsTest, RedirectsAreFollowedWithTheSameRequestOnlyBySizeProbesAndRanges) {
    MakeFile(1048576 + 17);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3"), At("127.0.0.4")});
    server.SetFault(0, "redirect:" + server.Urls()[2]);

    EXPECT_EQ(MirrorProbe(nullptr).HttpGetText(server.Urls()[0]), "error");
    std::vector<Request> log = server.WaitForRequests(1);
    ASSERT_EQ(log.size(), 1u) << "the redirect of a small GET is not followed";
    EXPECT_EQ(log[0].status, 302);
    EXPECT_FALSE(log[0].headers.Has("User-Agent"));

    ASSERT_EQ(Download(server.Urls()), 5);
    ASSERT_TRUE(OutputMatches());
    // The small GET, 3 capacity pages, 6 ranges and the 2 followed.
    log = server.WaitForRequests(1 + 3 + 6 + 2, "GET");
    std::vector<Request> onFirst, onLast;
    for (size_t i = 1; i < log.size(); ++i) {  // after the small GET
        if (log[i].path != server.UrlPath() || log[i].mirror == 1) continue;
        (log[i].mirror == 0 ? onFirst : onLast).push_back(log[i]);
    }
    // The first mirror redirected its size probe and its two ranges; each reached the third
    // mirror unchanged.
    ASSERT_EQ(onFirst.size(), 3u);
    EXPECT_EQ(Matching(onFirst, "HEAD", server.UrlPath()).size(), 1u);
    for (const Request& first : onFirst) {
        SCOPED_TRACE(first.method + " " + first.range);
        EXPECT_EQ(first.status, 302);
        EXPECT_EQ(first.userAgent, first.method == "HEAD" ? kProbeAgent : kRangeAgent);
        auto same = std::find_if(onLast.begin(), onLast.end(), [&](const Request& last) {
            return last.method == first.method && last.range == first.range &&
                   last.userAgent == first.userAgent &&
                   last.headers.Names() == first.headers.Names();
        });
        EXPECT_NE(same, onLast.end());
    }
}
