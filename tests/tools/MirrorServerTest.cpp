/*
 * Starts the mirror-server program with one or more mirrors and checks over real connections how
 * it answers, fails on demand, limits its speed and can be controlled while running. Each
 * MirrorServer object is given the shared test file and a list of mirrors, and the index in that
 * list picks the URL, base URL, fault and counters. DoFetch makes ordinary requests through
 * libcurl, while RawGet hands back an open socket for tests that must see what happens after the
 * data stops. Replies are compared with slices of the content kept in memory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/HttpProbe.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

// 3 MiB and a bit, so ranges cross chunk boundaries and the last chunk is short.
constexpr size_t kFileSize = 3 * 1048576 + 12345;

// Fills the file from a linear congruential generator with a fixed start, so each run gets the
// same bytes. The unsigned 32-bit arithmetic wraps by definition, and only the top byte is used
// because the low bits of such a generator repeat quickly.
std::string MakeContent(size_t size) {
    std::string data(size, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<char>(x >> 24);
    }
    return data;
}

// The temporary directory and the content are static, so the file of over 3 MiB is made once for
// the suite. Tests must treat both as read-only, since they all share them.
class MirrorServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir();
        content = new std::string(MakeContent(kFileSize));
        WriteFile(*dir / "setup.exe", *content);
    }
    static void TearDownTestSuite() {
        delete content;
        delete dir;
    }
    static std::string File() { return *dir / "setup.exe"; }
    // Both ends are inclusive, as in an HTTP range: Slice(10, 19) is ten bytes.
    static std::string Slice(size_t first, size_t last) {
        return content->substr(first, last - first + 1);
    }

    static TempDir* dir;
    static std::string* content;
};

TempDir* MirrorServerTest::dir = nullptr;
std::string* MirrorServerTest::content = nullptr;

// Builds options for a GET of a byte range. An empty range is passed where the whole file is
// wanted.
FetchOptions Range(const std::string& range, long timeoutMs = 20000) {
    FetchOptions options;
    options.range = range;
    options.timeoutMs = timeoutMs;
    return options;
}

FetchOptions Head() {
    FetchOptions options;
    options.head = true;
    return options;
}

TEST_F(MirrorServerTest, ServesRangesHeadAndHealthPage) {
    MirrorServer server(File(), {MirrorServer::Mirror{}});
    const std::string url = server.Urls()[0];
    EXPECT_EQ(server.BaseUrl(0) + "/download/setup.exe", url);
    const std::string total = std::to_string(kFileSize);

    struct Case {
        std::string range;
        long status;
        std::string contentRange;
        size_t first, last;
    };
    // The second range crosses the 1 MiB boundary, with 6 bytes before it and 10 after. An end
    // beyond the file is cut to the last byte, "-5" means the final five bytes, and a start equal
    // to the file size is just out of range and gives 416.
    const std::vector<Case> cases = {
        {"0-99", 206, "bytes 0-99/" + total, 0, 99},
        {"1048570-1048585", 206, "bytes 1048570-1048585/" + total, 1048570, 1048585},
        {"3145728-", 206, "bytes 3145728-" + std::to_string(kFileSize - 1) + "/" + total, 3145728,
         kFileSize - 1},
        {std::to_string(kFileSize - 10) + "-99999999", 206,
         "bytes " + std::to_string(kFileSize - 10) + "-" + std::to_string(kFileSize - 1) + "/" +
             total,
         kFileSize - 10, kFileSize - 1},
        {"-5", 206,
         "bytes " + std::to_string(kFileSize - 5) + "-" + std::to_string(kFileSize - 1) + "/" +
             total,
         kFileSize - 5, kFileSize - 1},
        {total + "-", 416, "bytes */" + total, 0, 0},
        {"", 200, "", 0, kFileSize - 1},
    };
    // For the 416 case first and last are only placeholders, since the body must be empty and no
    // slice is compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        Fetch fetch = DoFetch(url, Range(c.range));
        ASSERT_EQ(0, fetch.curlCode);
        EXPECT_EQ(c.status, fetch.status);
        EXPECT_EQ(c.contentRange, fetch.contentRange);
        if (c.status == 416) {
            EXPECT_TRUE(fetch.body.empty());
        } else {
            // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data,
            // which EXPECT_EQ would do.
            EXPECT_TRUE(fetch.body == Slice(c.first, c.last));
            EXPECT_EQ(static_cast<long long>(c.last - c.first + 1), fetch.contentLength);
        }
    }

    Fetch head = DoFetch(url, Head());
    EXPECT_EQ(200, head.status);
    // HEAD has to announce the full length while sending no body.
    EXPECT_EQ(static_cast<long long>(kFileSize), head.contentLength);
    EXPECT_TRUE(head.body.empty());

    Fetch flag = DoFetch(server.BaseUrl(0) + "/flag.php");
    EXPECT_EQ(200, flag.status);
    EXPECT_EQ("1\n", flag.body);
    EXPECT_EQ(404, DoFetch(server.BaseUrl(0) + "/download/other.exe").status);
}

TEST_F(MirrorServerTest, ListensOnTheGivenLoopbackAddressesWithOwnPath) {
    // The braces set only the first field of each mirror, its address. The last argument replaces
    // the default download path for both.
    MirrorServer server(File(), {{"127.0.0.2"}, {"127.0.0.3"}}, "/download/r1/pkg.exe");
    ASSERT_EQ(2u, server.Urls().size());
    EXPECT_EQ(0u, server.Urls()[0].find("http://127.0.0.2:"));
    EXPECT_EQ(0u, server.Urls()[1].find("http://127.0.0.3:"));
    for (const auto& url : server.Urls()) {
        EXPECT_NE(std::string::npos, url.find("/download/r1/pkg.exe"));
        EXPECT_EQ(206, DoFetch(url, Range("5-9")).status);
    }
}

TEST_F(MirrorServerTest, StatusAndSizeFaults) {
    MirrorServer::Mirror notFound, serverError, wrongSize, full, customFlag, ignoreRange;
    notFound.fault = "404";
    serverError.fault = "500";
    wrongSize.fault = "wrong-size:12345";
    full.fault = "full";
    customFlag.flag = "0,busy";
    ignoreRange.fault = "ignore-range";
    // The order in this list fixes the indices used below, from 0 for notFound to 5 for
    // ignoreRange.
    MirrorServer server(File(), {notFound, serverError, wrongSize, full, customFlag, ignoreRange});

    EXPECT_EQ(404, DoFetch(server.Urls()[0], Head()).status);
    EXPECT_EQ(404, DoFetch(server.Urls()[0], Range("0-9")).status);
    EXPECT_EQ(500, DoFetch(server.Urls()[1], Head()).status);
    EXPECT_EQ(500, DoFetch(server.Urls()[1], Range("0-9")).status);

    EXPECT_EQ(12345, DoFetch(server.Urls()[2], Head()).contentLength);
    Fetch wrong = DoFetch(server.Urls()[2], Range("10-19"));
    EXPECT_EQ(206, wrong.status);
    // The false size also shows up as the total in Content-Range, so HEAD and range requests tell
    // the same story.
    EXPECT_EQ("bytes 10-19/12345", wrong.contentRange);

    // A full mirror says so only on its health page, where "0" takes the place of the usual "1".
    EXPECT_EQ("0\n", DoFetch(server.BaseUrl(3) + "/flag.php").body);
    EXPECT_EQ(206, DoFetch(server.Urls()[3], Range("0-9")).status);  // full still serves
    // A custom flag is sent exactly as given, without the newline that the built-in answers end
    // with.
    EXPECT_EQ("0,busy", DoFetch(server.BaseUrl(4) + "/flag.php").body);

    Fetch ignored = DoFetch(server.Urls()[5], Range("100-199"));
    // A client that asked for 100 bytes gets status 200 and the complete file, with no
    // Content-Range to warn it.
    EXPECT_EQ(200, ignored.status);
    EXPECT_EQ("", ignored.contentRange);
    EXPECT_TRUE(ignored.body == *content);
}

TEST_F(MirrorServerTest, RefuseClosesWithoutReply) {
    MirrorServer::Mirror refuse;
    refuse.fault = "refuse";
    MirrorServer server(File(), {refuse, MirrorServer::Mirror{}});
    Fetch fetch = DoFetch(server.Urls()[0], Head());
    EXPECT_NE(0, fetch.curlCode);
    // No status line arrives before the connection closes, so the status stays 0.
    EXPECT_EQ(0, fetch.status);
    // The health page is refused too, so a probe cannot mistake the mirror for a working one.
    EXPECT_NE(0, DoFetch(server.BaseUrl(0) + "/flag.php").curlCode);

    // A refusing mirror is brought back through another listener.
    server.SetFault(0, "none");
    EXPECT_EQ(200, DoFetch(server.Urls()[0], Head()).status);
}

TEST_F(MirrorServerTest, CorruptFlipsExactlyTheGivenBytes) {
    MirrorServer::Mirror corrupt;
    corrupt.fault = "corrupt:1048580:3";
    MirrorServer server(File(), {corrupt});
    // The fault's position is an offset in the file, not in the reply, so a partial and a full
    // request must show the same three damaged bytes.
    for (const std::string& range : {std::string("1048570-1048599"), std::string("")}) {
        SCOPED_TRACE(range);
        Fetch fetch = DoFetch(server.Urls()[0], Range(range));
        size_t first = range.empty() ? 0 : 1048570;
        // The range 1048570-1048599 holds 30 bytes, both ends included.
        ASSERT_EQ(range.empty() ? kFileSize : 30u, fetch.body.size());
        std::vector<size_t> differing;
        for (size_t i = 0; i < fetch.body.size(); ++i) {
            // Adding first turns a position in the reply back into a file offset, so both passes
            // can be checked against one list.
            if (fetch.body[i] != (*content)[first + i]) differing.push_back(first + i);
        }
        EXPECT_EQ((std::vector<size_t>{1048580, 1048581, 1048582}), differing);
    }
    // This range ends one byte before the damage and must arrive intact.
    EXPECT_TRUE(DoFetch(server.Urls()[0], Range("0-1048579")).body == Slice(0, 1048579));
}

TEST_F(MirrorServerTest, StallAfterKeepsTheConnectionOpenAndSilent) {
    MirrorServer::Mirror stall;
    stall.fault = "stall-after:1000";
    MirrorServer server(File(), {stall});
    RawReply reply = RawGet(server.BaseUrl(0), server.UrlPath(), "0-99999", 1000);
    // The raw socket belongs to the test from here on, so it is checked before use and closed at
    // the end.
    ASSERT_GE(reply.fd, 0);
    EXPECT_NE(std::string::npos, reply.head.find("206"));
    EXPECT_TRUE(reply.body == Slice(0, 999));
    // A closed or reset connection would end a client's wait at once. Staying silent is what
    // forces the client to rely on its own time-out.
    EXPECT_EQ("silent", WaitSocket(reply.fd, 1500));
    close(reply.fd);

    // A range shorter than the stall point is served whole.
    EXPECT_TRUE(DoFetch(server.Urls()[0], Range("0-499")).body == Slice(0, 499));
}

TEST_F(MirrorServerTest, ResetAfterResetsTheConnection) {
    MirrorServer::Mirror reset;
    reset.fault = "reset-after:2000";
    MirrorServer server(File(), {reset});
    RawReply reply = RawGet(server.BaseUrl(0), server.UrlPath(), "100-99999", 2000);
    ASSERT_GE(reply.fd, 0);
    // The limit counts bytes sent in this reply, not file offsets: 2000 bytes from offset 100 end
    // at 2099.
    EXPECT_TRUE(reply.body == Slice(100, 2099));
    EXPECT_EQ("reset", WaitSocket(reply.fd, 10000));
    close(reply.fd);

    Fetch fetch = DoFetch(server.Urls()[0], Range("0-99999"));
    EXPECT_NE(0, fetch.curlCode);
    // The bytes received before the reset are still handed over along with the error.
    EXPECT_EQ(2000u, fetch.body.size());

    // A reset deep into a range still delivers every byte before it.
    server.SetFault(0, "reset-after:2500000");
    fetch = DoFetch(server.Urls()[0], Range("0-3000000"));
    EXPECT_NE(0, fetch.curlCode);
    // The request asks for 3000001 bytes, all within the file, so the missing part is due to the
    // reset and not to the end of the file.
    EXPECT_EQ(2500000u, fetch.body.size());
}

TEST_F(MirrorServerTest, HeadHangAnswersOnlyGet) {
    MirrorServer::Mirror hang;
    hang.fault = "head-hang";
    MirrorServer server(File(), {hang});
    FetchOptions head = Head();
    // The server never answers this HEAD, so the client's own limit decides how long the test
    // takes.
    head.timeoutMs = 1000;
    Fetch fetch = DoFetch(server.Urls()[0], head);
    EXPECT_EQ(28, fetch.curlCode);  // CURLE_OPERATION_TIMEDOUT
    EXPECT_EQ(0, fetch.status);
    EXPECT_EQ(206, DoFetch(server.Urls()[0], Range("0-9")).status);
}

TEST_F(MirrorServerTest, DelayHoldsEachAnswer) {
    MirrorServer::Mirror slow;
    slow.delayMs = 400;
    MirrorServer server(File(), {slow});
    Fetch fetch = DoFetch(server.Urls()[0], Head());
    EXPECT_EQ(200, fetch.status);
    // The bound lies a little under the 0.4 seconds asked for, leaving room for timer inaccuracy.
    EXPECT_GE(fetch.seconds, 0.35);
}

// The answer can only come after the delay, so a short client time-out proves it held.
TEST_F(MirrorServerTest, ProbeDelayHoldsOnlyHeadAndHealthPage) {
    MirrorServer::Mirror slowProbe;
    // Ten minutes is far beyond the client limits used here, so a reply to either probe could only
    // mean that the delay was not applied.
    slowProbe.probeDelayMs = 600000;
    MirrorServer server(File(), {slowProbe});
    FetchOptions head = Head();
    head.timeoutMs = 500;
    EXPECT_EQ(28, DoFetch(server.Urls()[0], head).curlCode);  // CURLE_OPERATION_TIMEDOUT
    FetchOptions quick;
    quick.timeoutMs = 500;
    EXPECT_EQ(28, DoFetch(server.BaseUrl(0) + "/flag.php", quick).curlCode);

    // Download requests must not be held by the probe delay, so this one returns its ten bytes
    // normally.
    Fetch range = DoFetch(server.Urls()[0], Range("10-19"));
    EXPECT_EQ(206, range.status);
    EXPECT_EQ(Slice(10, 19), range.body);

    EXPECT_EQ(200, server.Control(0, "probe-delay=0"));
    EXPECT_EQ(200, DoFetch(server.Urls()[0], Head()).status);
}

TEST_F(MirrorServerTest, RateLimitHolds) {
    MirrorServer::Mirror limited;
    limited.rate = 512 * 1024;
    MirrorServer server(File(), {limited, MirrorServer::Mirror{}});
    // 1 MiB at 512 KiB/s take two seconds; no burst may shorten that much.
    Fetch fetch = DoFetch(server.Urls()[0], Range("0-1048575"));
    ASSERT_EQ(0, fetch.curlCode);
    EXPECT_TRUE(fetch.body == Slice(0, 1048575));
    // The bound is 1.6 rather than 2 seconds so that a small initial burst or timing error does
    // not fail the test.
    EXPECT_GE(fetch.seconds, 1.6);

    // The limit changes at run time, for the next request.
    server.SetRate(0, 128 * 1024);
    // 131072 bytes at 128 KiB/s take one second, again with a margin below.
    fetch = DoFetch(server.Urls()[0], Range("0-131071"));
    EXPECT_GE(fetch.seconds, 0.8);
    server.SetRate(0, 0);
    // At the previous rate the whole file would need about 24 seconds. With rate 0 it must still
    // come back complete.
    fetch = DoFetch(server.Urls()[0]);
    EXPECT_EQ(kFileSize, fetch.body.size());
}

TEST_F(MirrorServerTest, HttpsWithTheTestCa) {
    MirrorServer::Mirror tls, local;
    tls.addr = "127.0.0.3";
    tls.tls = true;
    local.tls = true;
    MirrorServer server(File(), {tls, local});
    ASSERT_EQ(0u, server.Urls()[0].find("https://127.0.0.3:"));
    FetchOptions options = Range("1000-1999");
    options.caFile = GetTestTls().caFile;
    Fetch fetch = DoFetch(server.Urls()[0], options);
    ASSERT_EQ(0, fetch.curlCode);
    EXPECT_EQ(206, fetch.status);
    EXPECT_TRUE(fetch.body == Slice(1000, 1999));

    // Searching from the right skips the colon after the scheme, and the result keeps its own
    // colon, so it can be put straight behind a host name.
    std::string port = server.BaseUrl(1).substr(server.BaseUrl(1).rfind(':'));
    options.head = true;
    // The options are reused with the CA file still set, so the range has to be cleared before
    // they serve for HEAD.
    options.range.clear();
    // The second mirror is reached by name instead of by address, so the test certificate has to
    // be accepted for localhost and dl.localhost too.
    EXPECT_EQ(200, DoFetch("https://localhost" + port + server.UrlPath(), options).status);
    EXPECT_EQ(200, DoFetch("https://dl.localhost" + port + server.UrlPath(), options).status);
    // Without the test CA the peer is not trusted.
    EXPECT_EQ(60, DoFetch(server.Urls()[0], Head()).curlCode);  // CURLE_PEER_FAILED_VERIFICATION

    server.SetFault(0, "full");
    options.head = false;
    EXPECT_EQ("0\n", DoFetch(server.BaseUrl(0) + "/flag.php", options).body);
}

TEST_F(MirrorServerTest, ControlAndStats) {
    MirrorServer server(File(), {MirrorServer::Mirror{}, MirrorServer::Mirror{}});
    DoFetch(server.Urls()[1], Head());
    DoFetch(server.Urls()[1], Head());
    DoFetch(server.Urls()[1], Range("0-9"));
    DoFetch(server.Urls()[1], Range("10-29"));
    DoFetch(server.BaseUrl(1) + "/flag.php");
    // Two HEADs, two ranges and one health page make five requests. The 30 bytes are 10 + 20 from
    // the two ranges, so the health page's body is not counted.
    EXPECT_EQ(
        "{\"requests\":5,\"bytes\":30,\"ranges\":2,\"heads\":2,\"flags\":1,\"answers\":5}",
        server.Stats(1));
    // Mirror 0 received none of these requests, so its counters must all be zero.
    EXPECT_EQ(
        "{\"requests\":0,\"bytes\":0,\"ranges\":0,\"heads\":0,\"flags\":0,\"answers\":0}",
        server.Stats(0));

    // Control through listener 0 changes mirror 1 only.
    server.SetFault(1, "404");
    EXPECT_EQ(404, DoFetch(server.Urls()[1], Head()).status);
    EXPECT_EQ(200, DoFetch(server.Urls()[0], Head()).status);
    server.SetFault(1, "none");
    EXPECT_EQ(200, DoFetch(server.Urls()[1], Head()).status);

    // Control requests are accepted only as POST. The same URL fetched with GET gives 405 below.
    FetchOptions post;
    post.post = true;
    // An unknown fault and an unknown setting are bad requests, while a mirror number that does
    // not exist is reported as not found.
    EXPECT_EQ(400, DoFetch(server.BaseUrl(0) + "/__control/1?fault=bogus", post).status);
    EXPECT_EQ(400, DoFetch(server.BaseUrl(0) + "/__control/1?colour=red", post).status);
    EXPECT_EQ(404, DoFetch(server.BaseUrl(0) + "/__control/7?fault=none", post).status);
    EXPECT_EQ(405, DoFetch(server.BaseUrl(0) + "/__control/1?fault=none").status);
    // The value is URL-decoded before it is stored: "1%20ok" comes back from the health page as "1
    // ok".
    EXPECT_EQ(200, DoFetch(server.BaseUrl(0) + "/__control/1?flag=1%20ok", post).status);
    EXPECT_EQ("1 ok", DoFetch(server.BaseUrl(1) + "/flag.php").body);
}

TEST_F(MirrorServerTest, ExitsCleanlyOnSigterm) {
    auto server = std::make_unique<MirrorServer>(File(), std::vector<MirrorServer::Mirror>{{}});
    // An open, stalled connection must not keep the process alive.
    server->SetFault(0, "stall-after:10");
    RawReply reply = RawGet(server->BaseUrl(0), server->UrlPath(), "0-999", 10);
    // Having received the ten bytes, the test knows that the connection is established and stalled
    // before it sends the signal.
    ASSERT_GE(reply.fd, 0);
    pid_t pid = server->Pid();
    ASSERT_EQ(0, kill(pid, SIGTERM));
    int status = 0;
    // The test waits for the child itself to get its exit status, and so can tell an orderly exit
    // with 0 from death by the signal.
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    // The socket is closed only after the server has gone, otherwise the server could have been
    // freed by the client hanging up.
    close(reply.fd);
}

TEST(MirrorServerOptions, BadCommandLinesAreRejected) {
    TempDir dir;
    WriteFile(dir / "f.bin", "abc");
    const std::string binary = CV_BINARY_DIR "/tools/mirror-server/mirror-server";
    // The first two lines leave out a required option and the third names a missing file. The rest
    // each give a mirror one unacceptable setting: a non-loopback address, an unknown fault, a
    // negative rate, an unknown key, an incomplete tls value and a negative delay.
    const std::vector<std::string> lines = {
        "--mirror addr=127.0.0.1",
        "--file " + (dir / "f.bin"),
        "--file " + (dir / "missing.bin") + " --mirror port=0",
        "--file " + (dir / "f.bin") + " --mirror addr=10.0.0.1",
        "--file " + (dir / "f.bin") + " --mirror fault=sometimes",
        "--file " + (dir / "f.bin") + " --mirror rate=-5",
        "--file " + (dir / "f.bin") + " --mirror colour=blue",
        "--file " + (dir / "f.bin") + " --mirror tls=onlycert",
        "--file " + (dir / "f.bin") + " --mirror probe-delay=-1",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        int rc = std::system((binary + " " + line + " >/dev/null 2>&1").c_str());
        // Checked separately so that a shell ended by a signal is not taken for a refusal.
        ASSERT_TRUE(WIFEXITED(rc));
        EXPECT_NE(0, WEXITSTATUS(rc));
    }
}

}  // namespace
