// Mirror selection against real loopback mirrors: which mirrors are used, in which order,
// what is recorded for every mirror and the exact log lines, written in manifest order.
#include "app/ILog.h"
#include "download/mirrors/MirrorProbe.h"
#include "download/mirrors/MirrorSelector.h"
#include "download/mirrors/MirrorUrl.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/MirrorServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <regex>
#include <thread>

using Mirror = MirrorServer::Mirror;

namespace {

// The sink is a bare function pointer with nothing to carry an object along, so the captured lines
// have to be global. The lock lets one thread log while another reads them.
std::mutex capturedLock;
std::vector<std::string> captured;

int CaptureLine(const char* text) {
    std::lock_guard<std::mutex> guard(capturedLock);
    captured.push_back(text);
    return 0;
}

// Records the log lines written while it lives.
class LogCapture {
public:
    // The old lines are cleared before the sink is installed, so a capture starts empty even after
    // an earlier one in the same test.
    LogCapture() {
        std::lock_guard<std::mutex> guard(capturedLock);
        captured.clear();
        GetLog()->SetSink(&CaptureLine);
    }
    // Removes the sink altogether instead of restoring an earlier one, so captures must follow one
    // another and not nest. The lines stay in the global until the next capture clears them.
    ~LogCapture() { GetLog()->SetSink(nullptr); }
    // Returns a copy made under the lock, which stays valid after the capture has ended.
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> guard(capturedLock);
        return captured;
    }
};

Mirror At(const std::string& addr, const std::string& fault = "none") {
    Mirror mirror;
    mirror.addr = addr;
    mirror.fault = fault;
    return mirror;
}

// A mirror that is down: nothing listens on its port.
std::string DeadUrl(const std::string& addr) {
    // The port is left at zero, so bind picks a free one and getsockname reads back which. The
    // socket never listens and is closed before the URL is used, so a connection to that port is
    // refused at once instead of running into a time-out.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(addr.c_str());
    socklen_t size = sizeof(local);
    bind(fd, reinterpret_cast<sockaddr*>(&local), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    close(fd);
    return "http://" + addr + ":" + std::to_string(ntohs(local.sin_port)) + "/download/setup.exe";
}

std::string AsCdn(std::string url) {
    url.replace(url.find("127.0.0.1"), 9, "dl.localhost");
    return url;
}

const char* YesNo(bool value) { return value ? "true" : "false"; }

// The log lines of selection, built the way the selection words them.
std::string Ping(int i, bool answered) {
    // The value after "Invalid" is true when the mirror answered the ping. The time is fixed at 0,
    // which fits skipped pings; a test with real pings has to normalise the time first.
    return "Download_CheckPing: ID(" + std::to_string(i) + "), Invalid(" + YesNo(answered) +
           "), time(0).\n";
}
// A failed probe gives the result -1 in two ways: with a curl error when no connection was made,
// and with error 0 when the mirror did answer, but with a status such as 404.
std::string Head(long long result, int curlError) {
    return "Download_GetDownloadFileLenth : result(" + std::to_string(result) + "), url_err(" +
           std::to_string(curlError) + ").\n";
}
// A plain mirror produces two of these lines, "error" for the https attempt and then the reply to
// the http one.
std::string Flag(const std::string& url, const std::string& reply) {
    return "Download : GetNetworkNotFull IP(" + ExtractHost(url) + "), Result(" + reply + ").\n";
}
// The second flag is also false when the capacity page was not asked for, as happens after a
// missing or wrong size.
std::string Checked(int i, bool sizeOk, bool notFull) {
    return "Download_CheckDownload: ID(" + std::to_string(i) + "), FileSizeConsistent(" +
           YesNo(sizeOk) + ") NetworkNotFull(" + YesNo(notFull) + ").\n";
}
// These texts are compared byte for byte, spelling included, so a message changed in the selection
// must be changed here too.
const std::string kFewMirrors = "Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 2.\n";
const std::string kAddFallback = "Download_CheckDownload: Add Ama now.\n";
const std::string kNoMirror = "Download_CheckDownload: Warring, m_vecUrlCfg.size() <= 0.\n";
const std::string kUseFallback = "Download_CheckDownload: Using Ama now.\n";
const std::string kNoFallback = "Download_CheckDownload: ERROR : con't find Ama now.\n";

// The value of libcurl's CURLE_COULDNT_CONNECT, which a refused connection gives.
constexpr int kCouldNotConnect = 7;

// Each test serves one generated file from loopback mirrors, describes them in a download item and
// runs the selection on it. The size of that file is both what the item states and what the
// selection is told to expect, so a mirror fails the size check only through its own fault.
class MirrorSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        content = dltest::MakeContent(100000);
        testsupport::WriteFile(dir / "setup.exe", content);
    }

    // The slots after the given URLs stay as the item's constructor left them. The item has a
    // fixed number of slots, so the list must not be longer than that.
    DownloadItem ItemFor(const std::vector<std::string>& urls) const {
        DownloadItem item;
        item.size = static_cast<int32_t>(content.size());
        for (size_t i = 0; i < urls.size(); ++i) {
            std::strncpy(item.urls[i].url, urls[i].c_str(), sizeof(item.urls[i].url) - 1);
            item.urls[i].valid = true;
        }
        return item;
    }

    // The capture covers the selection alone, and its lines are copied out before it ends. The
    // null pointer means that there is no cancel flag to watch.
    HRESULT Select(const std::vector<std::string>& urls, MirrorChoice* choice,
                   std::vector<std::string>* lines) {
        LogCapture capture;
        HRESULT result = MirrorSelector(nullptr).Select(ItemFor(urls), Size(), choice);
        *lines = capture.Lines();
        return result;
    }

    // Keeps the order of use, which the tests compare as well as the choice of mirrors.
    std::vector<std::string> UsedUrls(const MirrorChoice& choice) const {
        std::vector<std::string> urls;
        for (const UrlCfg& mirror : choice.used) urls.push_back(mirror.url);
        return urls;
    }

    long long Size() const { return static_cast<long long>(content.size()); }
    std::string Source() const { return dir / "setup.exe"; }

    testsupport::TempDir dir;
    std::string content;
};

// Pings are skipped here, so that every answering mirror has 0 ms and the order of use is
// the manifest order: the whole outcome is fixed.
class SkippedPingTest : public MirrorSelectorTest {
protected:
    // Being a member, the variable is set before SetUp runs and stays set through the whole test
    // body.
    testsupport::ScopedEnv version{"WIN32_STANDIN_WINVER", "6.3.9600"};
};

}  // namespace

// Ten entries fill all the slots, one for each way a mirror can turn out. The position in the URL
// list is also the ID in the log, and for entries taken from the server it is the mirror's index
// there.
TEST_F(SkippedPingTest, EveryKindOfMirrorGivesItsRecordAndLogLinesInManifestOrder) {
    std::vector<Mirror> mirrors = {At("127.0.0.2"),         At("127.0.0.3"),
                                   At("127.0.0.4"),         At("127.0.0.5", "wrong-size:1000"),
                                   At("127.0.0.6", "full"), At("127.0.0.7", "404"),
                                   At("127.0.0.1"),         At("127.0.0.8"),
                                   At("127.0.0.1")};
    mirrors[2].delayMs = 300;  // slow to answer, healthy
    // The log shows the same "1" as for a healthy mirror, whose answer is "1" and a newline; only
    // the verdict line that follows tells them apart.
    mirrors[7].flag = "1";     // one character: full
    MirrorServer server(Source(), mirrors);
    auto u = server.Urls();
    // The first CDN entry becomes the fallback: its size is asked for, but it is neither pinged
    // nor asked for its capacity, so it has a single log line. The second goes through the
    // ordinary checks without a capacity request and counts as full, which keeps it out of the
    // used mirrors.
    std::string cdn = AsCdn(u[6]);
    std::string secondCdn = AsCdn(u[8]);
    std::string noHost = "http://127.0.0.9:1/files/setup.exe";
    std::vector<std::string> urls = {
        u[0], DeadUrl("127.0.0.3"), u[2], u[3], u[4], u[5], cdn, u[7], noHost, secondCdn};

    MirrorChoice choice;
    std::vector<std::string> lines;
    ASSERT_EQ(Select(urls, &choice, &lines), S_OK);

    // A mirror's lines stop at its first failed check. Entry 3 reports 1000 bytes instead of
    // 100000, so no capacity line follows its size line. The slow entry 2 still has its lines
    // before those of entry 3, because the log follows the manifest and not the order of the
    // answers.
    std::vector<std::string> expected = {Ping(0, true),
                                         Head(Size(), 0),
                                         Flag(u[0], "error"),
                                         Flag(u[0], "1"),
                                         Checked(0, true, true),
                                         Ping(1, true),
                                         Head(-1, kCouldNotConnect),
                                         Checked(1, false, false),
                                         Ping(2, true),
                                         Head(Size(), 0),
                                         Flag(u[2], "error"),
                                         Flag(u[2], "1"),
                                         Checked(2, true, true),
                                         Ping(3, true),
                                         Head(1000, 0),
                                         Checked(3, false, false),
                                         Ping(4, true),
                                         Head(Size(), 0),
                                         Flag(u[4], "error"),
                                         Flag(u[4], "0"),
                                         Checked(4, true, false),
                                         Ping(5, true),
                                         Head(-1, 0),
                                         Checked(5, false, false),
                                         Head(Size(), 0),
                                         Ping(7, true),
                                         Head(Size(), 0),
                                         Flag(u[7], "error"),
                                         Flag(u[7], "1"),
                                         Checked(7, true, false),
                                         Ping(8, true),
                                         Head(-1, kCouldNotConnect),
                                         Checked(8, false, false),
                                         Ping(9, true),
                                         Head(Size(), 0),
                                         Checked(9, true, false),
                                         kFewMirrors,
                                         kAddFallback};
    EXPECT_EQ(lines, expected);

    // Only entries 0 and 2 pass every check. Two mirrors are few enough for the fallback to be
    // added, and it goes last.
    EXPECT_EQ(UsedUrls(choice), (std::vector<std::string>{u[0], u[2], cdn}));
    EXPECT_EQ(choice.linksPerUrl, 2);
    ASSERT_TRUE(choice.fallback.valid);
    EXPECT_EQ(std::string(choice.fallback.url), cdn);

    ASSERT_EQ(choice.all.size(), 10u);
    // A record is valid when the mirror reported the right size, even if it is full, as entries 4
    // and 7 show. Entry 6 is valid without a ping, since the fallback is not pinged.
    struct Expect {
        bool valid;
        bool pingOk;
        long long reported;
        bool notFull;
    } expect[] = {
        {true, true, Size(), true},   {false, true, -1, false},    {true, true, Size(), true},
        {false, true, 1000, false},   {true, true, Size(), false}, {false, true, -1, false},
        {true, false, Size(), false}, {true, true, Size(), false}, {false, true, -1, false},
        {true, true, Size(), false},
    };
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const UrlCfg& record = choice.all[i];
        EXPECT_EQ(std::string(record.url), urls[i]);
        EXPECT_EQ(record.valid, expect[i].valid);
        EXPECT_EQ(record.pingOk, expect[i].pingOk);
        EXPECT_EQ(record.pingMs, 0);
        EXPECT_EQ(record.reportedSize, expect[i].reported);
        EXPECT_EQ(record.expectedSize, Size());
        EXPECT_EQ(record.notFull, expect[i].notFull);
        // The fallback is recorded under the CDN suffix instead of the host in its URL; the second
        // CDN entry keeps its own host.
        EXPECT_EQ(record.host, i == 6 ? std::string(CdnHostSuffix()) : ExtractHost(urls[i]));
    }
}

// Both mirrors have the right size but are full, and no entry is a CDN one, so the selection looks
// for a fallback, finds none and fails with nothing to use. The records still cover all ten slots.
TEST_F(SkippedPingTest, UnlistedEntriesAreKeptAndOnlyFullMirrorsWithoutFallbackFail) {
    MirrorServer server(Source(), {At("127.0.0.2", "full"), At("127.0.0.3", "full")});
    auto u = server.Urls();
    MirrorChoice choice;
    std::vector<std::string> lines;
    EXPECT_EQ(Select(u, &choice, &lines), E_FAIL);
    std::vector<std::string> expected = {Ping(0, true),
                                         Head(Size(), 0),
                                         Flag(u[0], "error"),
                                         Flag(u[0], "0"),
                                         Checked(0, true, false),
                                         Ping(1, true),
                                         Head(Size(), 0),
                                         Flag(u[1], "error"),
                                         Flag(u[1], "0"),
                                         Checked(1, true, false),
                                         kNoMirror,
                                         kUseFallback,
                                         kNoFallback};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(choice.used.empty());
    ASSERT_EQ(choice.all.size(), 10u);
    for (size_t i = 2; i < 10; ++i) EXPECT_FALSE(choice.all[i].valid) << i;
}

// All six mirrors are probed and logged, 30 lines in all, and the limit of five applies only
// afterwards. With every ping at 0 ms the sixth in the manifest is the one left out. Five mirrors
// are enough, so no fallback lines appear.
TEST_F(SkippedPingTest, OnlyTheFirstFiveOfSixHealthyMirrorsAreUsed) {
    std::vector<Mirror> mirrors;
    for (int i = 2; i <= 7; ++i) mirrors.push_back(At("127.0.0." + std::to_string(i)));
    MirrorServer server(Source(), mirrors);
    auto u = server.Urls();
    MirrorChoice choice;
    std::vector<std::string> lines;
    ASSERT_EQ(Select(u, &choice, &lines), S_OK);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        for (const std::string& line : {Ping(i, true), Head(Size(), 0), Flag(u[i], "error"),
                                        Flag(u[i], "1"), Checked(i, true, true)}) {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(UsedUrls(choice), (std::vector<std::string>(u.begin(), u.begin() + 5)));
}

// Seven mirrors answer, the fourth of them full, and the eighth entry fails its ping. That failure
// ends its checks, so it adds one line and no size probe: 7 * 5 + 1 = 36 lines.
TEST_F(MirrorSelectorTest, RealPingsRankTheUsedMirrorsByEchoTime) {
    std::vector<Mirror> mirrors;
    for (int i = 2; i <= 8; ++i) mirrors.push_back(At("127.0.0." + std::to_string(i)));
    mirrors[3].fault = "full";
    MirrorServer server(Source(), mirrors);
    std::vector<std::string> urls = server.Urls();
    urls.push_back("http://127.0.0.9:1/files/setup.exe");
    MirrorChoice choice;
    std::vector<std::string> lines;
    ASSERT_EQ(Select(urls, &choice, &lines), S_OK);

    // Echo times on loopback vary with the load: compare the lines without them.
    std::regex time("time\\([0-9]+\\)");
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) {
        bool notFull = i != 3;
        for (const std::string& line :
             {Ping(i, true), Head(Size(), 0), Flag(urls[i], "error"),
              Flag(urls[i], notFull ? "1" : "0"), Checked(i, true, notFull)}) {
            expected.push_back(line);
        }
    }
    expected.push_back(Ping(7, false));
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(std::regex_replace(lines[i], time, "time(0)"), expected[i]) << i;
    }

    // The fastest five not-full mirrors, ties in manifest order.
    std::vector<UrlCfg> ranked;
    for (int i = 0; i < 7; ++i) {
        if (i != 3) ranked.push_back(choice.all[i]);
    }
    // The expected order is worked out from the recorded ping times, so it holds whatever the
    // echoes took. The sort must be stable: with equal times, a plain sort could swap two mirrors
    // and fail the test at random. Six candidates remain without the full one, and the slowest is
    // cut.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const UrlCfg& a, const UrlCfg& b) { return a.pingMs < b.pingMs; });
    ranked.resize(5);
    std::vector<std::string> expectedUsed;
    for (const UrlCfg& mirror : ranked) expectedUsed.push_back(mirror.url);
    EXPECT_EQ(UsedUrls(choice), expectedUsed);
    EXPECT_FALSE(choice.all[7].pingOk);
    EXPECT_FALSE(choice.all[7].valid);
}

// The capacity page's answer is the mirror's text: the install log, which a failed run
// uploads, takes at most 64 printable characters of it.
TEST_F(MirrorSelectorTest, TheCapacityAnswerIsLoggedShortAndPrintable) {
    MirrorServer server(Source(), {At("127.0.0.2")});
    const std::string url = server.Urls()[0];
    // Encodes every byte, a newline as %0A for example, so that control characters and separators
    // reach the server's control request intact.
    auto percent = [](const std::string& text) {
        std::string encoded;
        char hex[4];
        // The byte must be unsigned: a negative char would widen to FFFFFFC3 and no longer print
        // as two digits.
        for (unsigned char c : text) {
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        return encoded;
    };
    // The verdict comes from the start of the answer, while the log gets a filtered copy. In the
    // last case the escape, line break, delete and non-ASCII bytes are dropped but the printable
    // "[2J" stays, so the forged entry remains part of one line.
    struct Case {
        const char* name;
        std::string answer;
        std::string logged;
        bool notFull;
    } cases[] = {
        {"the healthy answer", "1\n", "1", true},
        {"exactly 64 characters", "1" + std::string(63, 'x'), "1" + std::string(63, 'x'), true},
        {"a long answer", "1" + std::string(1000, 'x'), "1" + std::string(63, 'x'), true},
        {"control characters and a forged line",
         "0\x1b[2J\r\n2026-01-01 Download_CheckFinish : Finish download.\n\x7f\xc3\xa9",
         "0[2J2026-01-01 Download_CheckFinish : Finish download.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(server.Control(0, "flag=" + percent(c.answer)), 200);
        LogCapture capture;
        EXPECT_EQ(MirrorProbe(nullptr).GetNetworkNotFull(url), c.notFull);
        std::vector<std::string> lines = capture.Lines();
        ASSERT_FALSE(lines.empty());
        // The last line holds the mirror's answer; what comes before it belongs to the https
        // attempt.
        EXPECT_EQ(lines.back(), Flag(url, c.logged));
    }
}

// The selection runs in its own thread because it blocks on the hanging probes. The result and the
// choice are read only after the join.
TEST_F(MirrorSelectorTest, CancelEndsSelectionWithoutMirrors) {
    // Each mirror answers its probes a second before the probes' own time-out: a probe
    // that ignored the cancel would wait for the answer and see it sent.
    std::vector<Mirror> mirrors;
    for (int i = 2; i <= 5; ++i) {
        mirrors.push_back(At("127.0.0." + std::to_string(i)));
        mirrors.back().probeDelayMs = MirrorProbe::kTotalTimeoutSeconds * 1000 - 1000;
    }
    MirrorServer server(Source(), mirrors);
    std::atomic<bool> cancel{false};
    MirrorChoice choice;
    HRESULT result = S_OK;
    std::thread selection(
        [&] { result = MirrorSelector(&cancel).Select(ItemFor(server.Urls()), Size(), &choice); });
    // Once a HEAD request hangs, the cancel flag must end it well before its time-out.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Cancelling before a probe is under way would not show that a hanging one can be interrupted,
    // so the first mirror must have counted a HEAD request. The 30 second limit keeps the test
    // from waiting forever.
    while (server.Stats(0).find("\"heads\":1") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cancel = true;
    selection.join();
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(choice.used.empty());
    // The count of answers sent is the proof of a prompt stop, and unlike a measured duration it
    // does not depend on the load of the machine.
    EXPECT_EQ(dltest::ServedByMirrors(server, mirrors.size(), "answers"), 0u)
        << "selection waited for a mirror's answer after the cancel";
}
