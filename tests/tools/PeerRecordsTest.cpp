// What the loopback peers record of each request: the statistics server's request log
// (method, target, every header field, every multipart part's header fields) beside its
// records, and the mirror server's request log (method, path, Range, User-Agent, status,
// bytes sent), readable while the server runs.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HttpProbe.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/StatsServer.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

// Sends real HTTP requests to two loopback servers and compares what each one logged with what
// went out. Send is the hand-built client: it turns literal header fields into a libcurl request
// and returns the status and the response headers, with Collect as the sink for header and body
// bytes alike. The statistics server's log is read straight after the response. The mirror server
// writes a line only when an answer has ended, so its tests go through WaitForLog before they look
// at an entry.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    // libcurl hands over bytes without a terminating zero, so the length has to be passed along.
    static_cast<std::string*>(out)->append(data, size * count);
    // A smaller count would make libcurl abort the transfer with a write error.
    return size * count;
}

// The status stays 0 when the transfer fails, because it is read only after CURLE_OK. The headers
// are the raw lines with their line ends, which lets a test match a whole field up to "\r\n".
struct Sent {
    long status = 0;
    std::string headers;
};

// One request with the given header fields (and an optional form); redirects are not followed.
Sent Send(const std::string& url, const std::vector<std::string>& fields, const std::string& body,
          bool post, curl_mime* (*makeForm)(CURL*) = nullptr) {
    Sent sent;
    CURL* curl = curl_easy_init();
    curl_slist* list = nullptr;
    // curl_slist_append copies the string. With no fields the list stays null and libcurl sends
    // just its own default headers.
    for (const auto& field : fields) list = curl_slist_append(list, field.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    std::string ignored;
    // Without a write callback libcurl would print the body to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ignored);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sent.headers);
    // A form wins over the post flag, and the body argument then goes unused.
    curl_mime* form = makeForm ? makeForm(curl) : nullptr;
    if (form != nullptr) {
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    } else if (post) {
        // libcurl keeps this pointer instead of copying the text, so the body must live until the
        // transfer is over. Its length is taken up to the first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &sent.status);
    // The form and the list are freed only after the transfer that reads them. Both calls accept
    // null, for requests without a form or without fields.
    curl_mime_free(form);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return sent;
}

// Builds the three kinds of part that the log has to tell apart: a plain field, a field with its
// own content type, and a file. The caller owns the form, and Send frees it.
curl_mime* ThreeParts(CURL* curl) {
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "index");
    curl_mime_data(part, "common_soft_install", CURL_ZERO_TERMINATED);
    part = curl_mime_addpart(form);
    curl_mime_name(part, "note");
    curl_mime_data(part, "{}", CURL_ZERO_TERMINATED);
    curl_mime_type(part, "application/json; charset=utf-8");
    part = curl_mime_addpart(form);
    curl_mime_name(part, "upload_file");
    // None of the four bytes is zero, so the zero-terminated length still covers them all.
    curl_mime_data(part, "PK\x03\x04", CURL_ZERO_TERMINATED);
    // The file name in the part's Content-Disposition is what marks it as a file rather than a
    // field.
    curl_mime_filename(part, "logs.zip");
    curl_mime_type(part, "application/zip");
    return form;
}

// Callers check the size of the result too, so a missing or surplus line fails the test.
std::vector<MirrorServer::Request> WaitForLog(const MirrorServer& server, size_t n) {
    return server.WaitForRequests(n);
}

}  // namespace

// X-First is sent twice with another field in between, so a log that merged or sorted fields would
// be caught.
TEST(StatsServerRequestLogTest, KeepsMethodTargetAndEveryHeaderFieldInOrder) {
    StatsServer server;
    Sent sent =
        Send(server.BaseUrl() + "/api/user/info?x=1&y=two",
             {"Content-Type: application/json", "X-First: a", "charsets: utf-8", "X-First: b"},
             R"({"a":1})", true);
    ASSERT_EQ(sent.status, 200);
    Send(server.BaseUrl() + "/other", {}, "", false);

    std::vector<StatsServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const StatsServer::Request& post = requests[0];
    // Sequence numbers start at 1, while the log's index starts at 0.
    EXPECT_EQ(post.seq, 1);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/api/user/info?x=1&y=two");
    EXPECT_EQ(post.path, "/api/user/info");
    EXPECT_EQ(post.query, "x=1&y=two");
    // Host and Accept come from libcurl, then the four given fields in their order, then
    // Content-Length. Names() gives lower case; Items() below keeps the spelling as sent, with the
    // two X-First fields at indexes 3 and 5.
    EXPECT_EQ(post.headers.Names(),
              "host,accept,content-type,x-first,charsets,x-first,"
              "content-length");
    EXPECT_EQ(post.headers.Count("X-First"), 2);
    EXPECT_EQ(post.headers.Items()[3].name, "X-First") << "names as sent";
    EXPECT_EQ(post.headers.Items()[5].value, "b");
    EXPECT_EQ(post.headers.Value("charsets"), "utf-8");
    EXPECT_TRUE(post.parts.empty());
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].query, "");

    // The records beside the log are what they were.
    ASSERT_EQ(server.Count(), 2);
    std::string route, body;
    server.Record(0).Get("route", route);
    server.Record(0).Get("body_text", body);
    EXPECT_EQ(route, "user");
    EXPECT_EQ(body, R"({"a":1})");
}

TEST(StatsServerRequestLogTest, KeepsEachPartsHeaderFields) {
    StatsServer server;
    ASSERT_EQ(
        Send(server.StatsUrl() + "?index=common_soft_install", {}, "", true, ThreeParts).status,
        200);
    std::vector<StatsServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so 0 means the value begins
    // with this prefix. The boundary after it differs between requests.
    EXPECT_EQ(requests[0].headers.Value("Content-Type").rfind("multipart/form-data; boundary=", 0),
              0u);
    const auto& parts = requests[0].parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "index");
    EXPECT_FALSE(parts[0].isFile);
    EXPECT_EQ(parts[0].fileName, "");
    EXPECT_EQ(parts[0].contentType, "");
    EXPECT_EQ(parts[0].headers.Names(), "content-disposition");
    EXPECT_EQ(parts[0].headers.Value("Content-Disposition"), "form-data; name=\"index\"");
    EXPECT_EQ(parts[1].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(parts[1].headers.Names(), "content-disposition,content-type");
    EXPECT_TRUE(parts[2].isFile);
    EXPECT_EQ(parts[2].name, "upload_file");
    EXPECT_EQ(parts[2].fileName, "logs.zip");
    EXPECT_EQ(parts[2].contentType, "application/zip");

    // The record and its attachment are stored as before.
    ASSERT_EQ(server.Count(), 1);
    CJsonObject files;
    // The way to the stored bytes is record, "files" array, first entry, its "stored" name, then
    // Attachment. The upload is entry 0 here although it was the third part of the form.
    ASSERT_TRUE(server.Record(0).Get("files", files));
    std::string stored;
    CJsonObject file;
    ASSERT_TRUE(files.Get(0, file));
    file.Get("stored", stored);
    EXPECT_EQ(server.Attachment(stored), "PK\x03\x04");
}

TEST(StatsServerRequestLogTest, RedirectModeAnswersWithALocationOnTheSameServer) {
    StatsServer server("redirect");
    Sent sent = Send(server.BaseUrl() + "/api/user/info?a=b", {}, "{}", true);
    EXPECT_EQ(sent.status, 302);
    EXPECT_NE(sent.headers.find("Location: /redirected/api/user/info?a=b\r\n"), std::string::npos)
        << sent.headers;
    // A client that followed the redirect would have left a second line.
    EXPECT_EQ(server.Requests().size(), 1u);
}

class MirrorServerRequestLogTest : public ::testing::Test {
protected:
    // The constructor body runs after the members are set up, so dir is usable although it is
    // declared further down. The known size of 5000 makes the range results easy to work out.
    MirrorServerRequestLogTest() { WriteFile(dir / "setup.exe", std::string(5000, 'x')); }
    std::string File() const { return dir / "setup.exe"; }

    TempDir dir;
};

TEST_F(MirrorServerRequestLogTest, LogsEachAnswerWithItsRangeAgentStatusAndBytes) {
    MirrorServer::Mirror first, second;
    second.addr = "127.0.0.3";
    MirrorServer server(File(), {first, second});
    // One at a time: a line is written when its answer has ended, which may be just after
    // the client has read it.
    size_t logged = 0;
    // Raises the expected count before waiting, so it must be called exactly once after each
    // logged request.
    auto wait = [&] { return WaitForLog(server, ++logged).size() == logged; };
    FetchOptions head;
    head.head = true;
    DoFetch(server.Urls()[0], head);
    ASSERT_TRUE(wait());
    FetchOptions range;
    // Both ends are inclusive, so this asks for 200 - 100 = 100 bytes. The log shows the range
    // with its "bytes=" unit.
    range.range = "100-199";
    DoFetch(server.Urls()[1], range);
    ASSERT_TRUE(wait());
    DoFetch(server.BaseUrl(0) + "/flag.php?x=1");
    ASSERT_TRUE(wait());
    DoFetch(server.BaseUrl(1) + "/nothing");
    ASSERT_TRUE(wait());
    server.Stats(0);  // the server's own endpoints are not logged
    // An open range from 4990 of 5000 bytes leaves the last 10.
    Send(server.Urls()[0], {"User-Agent: probe/1.0", "Range: bytes=4990-"}, "", false);
    ASSERT_TRUE(wait());

    std::vector<MirrorServer::Request> log = server.Requests();
    ASSERT_EQ(log.size(), 5u);
    struct Expected {
        size_t mirror;
        const char* method;
        const char* path;
        const char* range;
        int status;
        uint64_t bytes;
    };
    // Rows follow the order of the requests above. A HEAD answer counts 0 bytes, as it has no
    // body, and the path column leaves out the query that target keeps.
    const Expected expected[] = {
        {0, "HEAD", server.UrlPath().c_str(), "", 200, 0},
        {1, "GET", server.UrlPath().c_str(), "bytes=100-199", 206, 100},
        {0, "GET", "/flag.php", "", 200, 2},
        {1, "GET", "/nothing", "", 404, 10},
        {0, "GET", server.UrlPath().c_str(), "bytes=4990-", 206, 10},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].mirror, expected[i].mirror);
        EXPECT_EQ(log[i].method, expected[i].method);
        EXPECT_EQ(log[i].path, expected[i].path);
        EXPECT_EQ(log[i].range, expected[i].range);
        EXPECT_EQ(log[i].status, expected[i].status);
        EXPECT_EQ(log[i].bytes, expected[i].bytes);
        EXPECT_EQ(log[i].headers.Value("Host"), server.BaseUrl(expected[i].mirror).substr(7));
    }
    EXPECT_EQ(log[2].target, "/flag.php?x=1");
    EXPECT_EQ(log[0].userAgent, "");
    EXPECT_EQ(log[4].userAgent, "probe/1.0");
    EXPECT_EQ(log[4].headers.Names(), "host,accept,user-agent,range");
}

// A stalled answer is logged once its connection ends, with the bytes that did go out; the
// lines before it can be read while it hangs.
TEST_F(MirrorServerRequestLogTest, ACutAnswerIsLoggedWithTheBytesSentWhenItsConnectionEnds) {
    MirrorServer::Mirror mirror;
    mirror.fault = "stall-after:1000";
    MirrorServer server(File(), {mirror});
    // This answer completes, so it supplies the line that must be readable while the next one
    // hangs.
    DoFetch(server.BaseUrl(0) + "/flag.php");
    // Asks for the whole file but gets 1000 bytes, and the connection stays open under reply.fd
    // until the test closes it.
    RawReply reply = RawGet(server.BaseUrl(0), server.UrlPath(), "0-4999", 1000);
    ASSERT_GE(reply.fd, 0);
    ASSERT_EQ(reply.body.size(), 1000u);
    EXPECT_EQ(WaitForLog(server, 1).size(), 1u);
    // Gives a line written too early the time to show up before the count is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.Requests().size(), 1u) << "the stalled answer has not ended";
    // Closing the client's end is what ends the stalled answer; the second line is awaited only
    // after it.
    close(reply.fd);

    std::vector<MirrorServer::Request> log = WaitForLog(server, 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].range, "bytes=0-4999");
    EXPECT_EQ(log[1].headers.Names(), "host,range");
    EXPECT_EQ(log[1].status, 206);
    // The count is what was sent, not the 5000 bytes the range asked for.
    EXPECT_EQ(log[1].bytes, 1000u);
}

TEST_F(MirrorServerRequestLogTest, AHungProbeIsLoggedWithoutAStatus) {
    MirrorServer::Mirror mirror;
    mirror.fault = "head-hang";
    MirrorServer server(File(), {mirror});
    FetchOptions head;
    head.head = true;
    // The client's own timeout ends this request, as the probe gets no answer.
    head.timeoutMs = 300;
    DoFetch(server.Urls()[0], head);
    std::vector<MirrorServer::Request> log = WaitForLog(server, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "HEAD");
    // A status of 0 stands for a request that ended before any status was sent.
    EXPECT_EQ(log[0].status, 0);
    EXPECT_EQ(log[0].bytes, 0u);
}
