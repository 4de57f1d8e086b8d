// The first range plan and what a mirror URL tells by itself.
#include "download/mirrors/MirrorUrl.h"
#include "download/schedule/RangePlan.h"
#include "download/transfer/RangeTransfer.h"

#include <gtest/gtest.h>

// Needs no server or file: fixed numbers and strings go in, and the results are compared. Ranges
// are dealt to the mirrors in turn, so with five mirrors, range 0 and range 5 both go to mirror 0,
// and a mirror's two links work in distant parts of the file.
TEST(RangePlan, FiveMirrorsTwoLinksEachOfEqualSize) {
    auto plan = PlanRanges(427128760, 5, 2);
    // Asserted, not expected: the loop below indexes the plan, and back() needs an entry.
    ASSERT_EQ(plan.size(), 10u);
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].mirror, static_cast<int>(i % 5));
        EXPECT_EQ(plan[i].start, static_cast<int64_t>(i) * 42712876);
        // Both ends are inclusive, hence the + 1; 427128760 / 10 divides evenly into 42712876.
        EXPECT_EQ(plan[i].end - plan[i].start + 1, 42712876);
    }
    EXPECT_EQ(plan.back().end, 427128760 - 1);
}

// 1000003 / 6 rounds down to 166667, which leaves one byte over: the last range starts at 833335
// and holds 166668 bytes.
TEST(RangePlan, LastRangeTakesTheRemainder) {
    auto plan = PlanRanges(1000003, 3, 2);
    ASSERT_EQ(plan.size(), 6u);
    EXPECT_EQ(plan[0].end, 166666);
    EXPECT_EQ(plan[5].start, 5 * 166667);
    EXPECT_EQ(plan[5].end, 1000002);
    EXPECT_EQ(plan[3].mirror, 0);
    int64_t covered = 0;
    for (auto& range : plan) covered += range.end - range.start + 1;
    EXPECT_EQ(covered, 1000003);
    // With no bytes or no mirrors, the plan is empty instead of holding an empty or inverted
    // range.
    EXPECT_TRUE(PlanRanges(0, 3, 2).empty());
    EXPECT_TRUE(PlanRanges(100, 0, 2).empty());
}

TEST(MirrorUrl, HostPortAndCdnMarkers) {
    struct Case {
        const char* url;
        // Keeps the port and the brackets of an IPv6 address; empty when the URL is refused, as
        // without /download/ right after the host.
        const char* host;
        // The host without port and brackets; an empty host stays empty.
        const char* bare;
        // Markers match in either letter case, while an upper-case scheme is refused.
        bool cdn;
    } cases[] = {
        {"https://m3.example.com/download/r1/setup.exe", "m3.example.com", "m3.example.com", false},
        {"http://127.0.0.2:40123/download/setup.exe", "127.0.0.2:40123", "127.0.0.2", false},
        {"http://[::1]:8080/download/a.exe", "[::1]:8080", "::1", false},
        {"https://dl.example.com/download/a.exe", "dl.example.com", "dl.example.com", true},
        {"https://x.cvcdn.net/download/a.exe", "x.cvcdn.net", "x.cvcdn.net", true},
        {"https://m.example.com/files/a.exe", "", "", false},
        {"ftp://m.example.com/download/a.exe", "", "", false},
        // Scheme and host come from the start of the URL, the markers from the host alone.
        {"https://evil.example/?u=https://m.example.com/download/a.exe", "", "", false},
        {"http://m.example.com/download/x//dl.example/a.exe", "m.example.com", "m.example.com",
         false},
        {"http://user@m.example.com/download/a.exe", "", "", false},
        {"HTTPS://m.example.com/download/a.exe", "", "", false},
        {"https://x.cvcdn.net.evil.example/download/a.exe", "x.cvcdn.net.evil.example",
         "x.cvcdn.net.evil.example", false},
        {"http://dl.example.com:8080/download/a.exe", "dl.example.com:8080", "dl.example.com",
         true},
        {"https://DL.Example.com/download/a.exe", "DL.Example.com", "DL.Example.com", true},
        {"https://download.clipvane.com/download/a.exe", "download.clipvane.com",
         "download.clipvane.com", true},
        {"https://edge-cvcdn-7.example.net/download/a.exe", "edge-cvcdn-7.example.net",
         "edge-cvcdn-7.example.net", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractHost(c.url), c.host) << c.url;
        EXPECT_EQ(HostWithoutPort(ExtractHost(c.url)), c.bare) << c.url;
        EXPECT_EQ(IsCdnUrl(c.url), c.cdn) << c.url;
    }
}

// Bytes 100 to 199 of 1000 are requested. An unknown total, "*", is accepted, but a different
// total is not, nor a wider range that contains the requested one.
TEST(RangeTransfer, ContentRangeMustNameExactlyTheRequestedBytes) {
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {
        {"bytes 100-199/1000", true},
        {"bytes 100-199/*", true},
        {"bytes 0-999/1000", false},
        {"bytes 100-198/1000", false},
        {"bytes 101-199/1000", false},
        {"bytes 100-199/2000", false},
        {"", false},
        {"items 100-199/1000", false},
    };
    for (const auto& c : cases) {
        // The failing value is printed, since all cases share this line.
        EXPECT_EQ(RangeTransfer::ContentRangeMatches(c.value, 100, 199, 1000), c.ok) << c.value;
    }
}
