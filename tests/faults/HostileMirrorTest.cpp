// What hostile mirrors do, met by the engine in its own process: redirects to another host
// or scheme (up, down, sideways, round in a loop), a Content-Range that lies about the
// bytes that follow, a body longer than asked, an encoding nobody asked for, a trickle,
// a range answered as if it were the whole file.
// Whatever a mirror does, nothing unverified is handed over, and every run ends in
// bounded time.
#include "tests/faults/FaultFixture.h"
#include "tests/support/MirrorServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using faulttest::Contains;
using faulttest::FetchProcess;
using faulttest::FileMd5;
using Mirror = MirrorServer::Mirror;

Mirror At(const std::string& addr, const std::string& fault = "none", bool tls = false) {
    Mirror mirror;
    mirror.addr = addr;
    mirror.fault = fault;
    mirror.tls = tls;
    return mirror;
}

// Mirror i answers every file request with a redirect to url.
void Redirect(MirrorServer& server, size_t i, const std::string& url) {
    server.SetFault(i, "redirect:" + url);
}

TEST(HostileMirror, NothingUnverifiedIsHandedOverAndEveryRunEnds) {
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(2 * 1048576 + 7);
    testsupport::WriteFile(dir / "setup.exe", content);
    const std::string wholeHash = Md5TextOfBuffer(content.data(), content.size());
    struct Case {
        const char* name;
        std::vector<Mirror> mirrors;
        std::function<void(MirrorServer&)> arm;  // faults that name the server's own URLs
        size_t listed;                           // the manifest lists the first mirrors
        int code;
        // Text of a line the engine's log must hold, without link ids.
        const char* logged = nullptr;
    } cases[] = {
        {"redirect to another host",
         {At("127.0.0.2"), At("127.0.0.3")},
         [](MirrorServer& s) { Redirect(s, 0, s.Urls()[1]); },
         1,
         0},
        {"redirect in a loop",
         {At("127.0.0.2")},
         [](MirrorServer& s) { Redirect(s, 0, s.Urls()[0]); },
         1,
         1},
        {"redirect up from http to https",
         {At("127.0.0.2"), At("127.0.0.3", "none", true)},
         [](MirrorServer& s) { Redirect(s, 0, s.Urls()[1]); },
         1,
         0},
        {"redirect down from https to http",
         {At("127.0.0.2", "none", true), At("127.0.0.3")},
         [](MirrorServer& s) { Redirect(s, 0, s.Urls()[1]); },
         1,
         1},
        {"redirect to another scheme",
         {At("127.0.0.2")},
         [](MirrorServer& s) { Redirect(s, 0, "ftp://127.0.0.3/download/setup.exe"); },
         1,
         1},
        {"lying Content-Range, alone", {At("127.0.0.2", "lie-range")}, nullptr, 1, 1},
        {"lying Content-Range, with a healthy mirror",
         {At("127.0.0.2", "lie-range"), At("127.0.0.3")},
         nullptr,
         2,
         0},
        {"body longer than asked", {At("127.0.0.2", "long-body:4096")}, nullptr, 1, 0},
        {"gzip Content-Encoding, alone", {At("127.0.0.2", "gzip")}, nullptr, 1, 1},
        {"gzip Content-Encoding, with a healthy mirror",
         {At("127.0.0.2", "gzip"), At("127.0.0.3")},
         nullptr,
         2,
         0},
        {"a trickle of 100 bytes a second, with a healthy mirror",
         {At("127.0.0.2", "trickle:100"), At("127.0.0.3")},
         nullptr,
         2,
         0},
        // A whole-file answer whose length happens to equal the first range's.
        {"a range answered 200, alone",
         {At("127.0.0.2", "range-as-200")},
         nullptr,
         1,
         1,
         "status(200), range()"},
        {"a range answered 200, with a healthy mirror",
         {At("127.0.0.2", "range-as-200"), At("127.0.0.3")},
         nullptr,
         2,
         0,
         "status(200), range()"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "case" + std::to_string(++run);
        const std::string out = dir / (name + ".exe");
        MirrorServer server(dir / "setup.exe", c.mirrors);
        if (c.arm) c.arm(server);
        std::vector<std::string> urls(server.Urls().begin(), server.Urls().begin() + c.listed);
        testsupport::WriteFile(dir / (name + ".xml"),
                               dltest::ManifestXml(dltest::SpecFor(content, urls)));
        auto start = std::chrono::steady_clock::now();
        int code;
        {
            std::vector<std::string> extra = {"--ca", GetTestTls().caFile};
            FetchProcess fetch(dir / (name + ".xml"), out, dir / (name + ".log"),
                               dir / (name + ".txt"), nullptr, extra);
            code = fetch.Wait(90);
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        printf("[ figures  ] %s: exit %d after %.2f s\n", c.name, code, seconds);
        std::string console = testsupport::ReadFile(dir / (name + ".txt"));
        std::string log = testsupport::ReadFile(dir / (name + ".log"));
        ASSERT_NE(code, -1) << "did not end: " << console;
        EXPECT_EQ(code, c.code) << console << log;
        if (c.logged) EXPECT_TRUE(Contains(log, c.logged)) << log;
        if (code == 0) {
            EXPECT_EQ(FileMd5(out), wholeHash) << "handed over unverified";
        } else {
            EXPECT_TRUE(Contains(console, "fetch: failed:")) << console;
            EXPECT_FALSE(Contains(log, "Download_CheckFinish : Finish download.")) << log;
        }
    }
}

}  // namespace
