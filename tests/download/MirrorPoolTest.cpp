// What the statistics say each mirror served: the links of that mirror's host exactly, not
// of every host whose name contains it.
#include "download/schedule/MirrorPool.h"
#include "download/mirrors/MirrorUrl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fills a pool from a choice of two mirrors whose hosts share a prefix, totals a link table
// through it, and checks that each mirror is credited only with its own links.
UrlCfg Used(const char* url) {
    UrlCfg mirror;
    std::strncpy(mirror.url, url, sizeof(mirror.url) - 1);
    mirror.valid = true;
    mirror.host = ExtractHost(url);
    return mirror;
}

TEST(MirrorPool, KilobytesCountEachHostsOwnLinksOnly) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {
        {"one address a prefix of the other", "http://10.0.0.1/download/a.exe",
         "http://10.0.0.12/download/a.exe"},
        {"one port a prefix of the other", "http://127.0.0.2:4012/download/a.exe",
         "http://127.0.0.2:40123/download/a.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorChoice choice;
        choice.used = {Used(c.first), Used(c.second)};
        MirrorPool pool;
        pool.Take(choice);
        LinkTable links;
        links.Add(c.first, 0, 1048575, 0).pos = 1048576;
        LinkItem& second = links.Add(c.second, 1048576, 4194303, 0);
        // A link's position is an offset in the whole file, so the bytes it fetched are pos minus
        // start: 1048576 for the first link, or 1024 KB, and 2097152 for this one, or 2048 KB.
        // Matching hosts by substring would credit the first mirror with both, 3072 KB.
        second.pos = second.start + 2 * 1048576;
        std::vector<UrlKilobytes> served = pool.Kilobytes(links);
        ASSERT_EQ(served.size(), 2u);
        EXPECT_EQ(served[0].kilobytes, 1024);
        EXPECT_EQ(served[1].kilobytes, 2048);
    }
}

}  // namespace
