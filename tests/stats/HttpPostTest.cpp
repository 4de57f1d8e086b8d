/*
 * Runs the form and JSON posts against a local server that records each request, then compares
 * both what the caller got back and what the server received. The server's mode makes it accept,
 * answer with status 500 or stay silent, and with a certificate it speaks TLS. Time limits and the
 * extra CA file are settings shared by the whole process, so helper classes put them back after
 * use. A true result means that the transfer completed, not that the server accepted the data.
 */
#include "stats/HttpPost.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/StatsServer.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::StatsServer;
using testsupport::TempDir;

// A port on which nothing listens: bound by a server that has since stopped.
int ClosedPort() {
    // The port number is taken before the server is destroyed at the end of the function, so the
    // caller gets a port that was free a moment ago.
    StatsServer server;
    return server.Port();
}

// Shortens the limits, in milliseconds, for one scope. They are process-wide, so the destructor
// passes 0 for both to end the override; the test of the production limits depends on that when it
// runs in the same process.
class ShortLimits {
public:
    ShortLimits(long jsonMs, long formMs) { HttpPost::SetTimeLimitsForTesting(jsonMs, formMs); }
    ~ShortLimits() { HttpPost::SetTimeLimitsForTesting(0, 0); }
};

TEST(HttpPostTest, FormCarriesFieldsAndFileAndReturnsTheAnswer) {
    StatsServer server;
    TempDir dir;
    // The length is given explicitly and counts every byte: four of signature, a space and seven
    // letters make 12.
    testsupport::WriteFile(dir / "report.zip", std::string("PK\x03\x04 payload", 12));
    std::string response;
    ASSERT_TRUE(HttpPost::PostForm(server.StatsUrl() + "?index=common_soft_install",
                                   {{"index", "common_soft_install"},
                                    {"json_data", "{\"a\":1}"},
                                    {"upload_type", "install_fail"}},
                                   "upload_file", dir / "report.zip", response));
    EXPECT_EQ(response, "{\"result\":{\"res\":true}}");
    ASSERT_EQ(server.Count(), 1);
    CJsonObject record = server.Record(0), fields, files, file, data;
    std::string target, text;
    record.Get("target", target);
    EXPECT_EQ(target, "/api/common_json_post/?index=common_soft_install");
    ASSERT_TRUE(record.Get("fields", fields));
    // The server receives `json_data` as plain text. Its quotes are therefore escaped once more
    // when the record is printed.
    EXPECT_EQ(fields.ToString(),
              "{\"index\":\"common_soft_install\",\"json_data\":\"{\\\"a\\\":1}\","
              "\"upload_type\":\"install_fail\"}");
    ASSERT_TRUE(record.Get("files", files));
    ASSERT_EQ(files.GetArraySize(), 1);
    files.Get(0, file);
    // Only the last part of the path is sent as the file name. The content is looked up through
    // the separate `stored` name and compared byte for byte.
    file.Get("filename", text);
    EXPECT_EQ(text, "report.zip");
    file.Get("stored", text);
    EXPECT_EQ(server.Attachment(text), std::string("PK\x03\x04 payload", 12));
}

// A missing attachment is not an error: the post succeeds and the list of parts shows that no
// empty file part was sent in its place.
TEST(HttpPostTest, FormWithoutAnExistingFileSendsOnlyTheFields) {
    StatsServer server;
    std::string response;
    ASSERT_TRUE(HttpPost::PostForm(server.StatsUrl(), {{"index", "i"}, {"json_data", "{}"}},
                                   "upload_file", "/nonexistent/file.zip", response));
    CJsonObject order;
    server.Record(0).Get("part_order", order);
    EXPECT_EQ(order.ToString(), "[\"index\",\"json_data\"]");
}

// An HTTP error status still counts as a completed transfer. Callers must judge success by the
// response text, which is empty here.
TEST(HttpPostTest, StatusFiveHundredCompletesTheTransferWithAnEmptyBody) {
    StatsServer server("500");
    std::string response = "";
    EXPECT_TRUE(HttpPost::PostForm(server.StatsUrl(), {{"index", "i"}}, "", "", response));
    EXPECT_EQ(response, "");
    std::string error;
    EXPECT_TRUE(HttpPost::PostJson(server.BaseUrl() + "/api/user/info", "{}", response, error));
}

TEST(HttpPostTest, JsonPostSendsHeadersAndBody) {
    StatsServer server;
    std::string response, error;
    ASSERT_TRUE(HttpPost::PostJson(server.BaseUrl() + "/api/user/info", "{\"machine_id\":\"m\"}",
                                   response, error));
    // Only a fragment is looked for, so the rest of the server's answer can change without
    // breaking this test.
    EXPECT_NE(response.find("\"cscode\":0"), std::string::npos);
    CJsonObject record = server.Record(0), body;
    std::string contentType;
    record.Get("content_type", contentType);
    EXPECT_EQ(contentType, "application/json");
    ASSERT_TRUE(record.Get("body", body));
    EXPECT_EQ(body.ToString(), "{\"machine_id\":\"m\"}");
}

TEST(HttpPostTest, JsonPostTriesThreeTimesThenReportsTheTransferError) {
    std::string response, error;
    // Nothing listens on this port, so the connection is refused at once and no shortened limit is
    // needed yet.
    EXPECT_FALSE(HttpPost::PostJson("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", "{}",
                                    response, error));
    // The expected texts here and below are libcurl's descriptions of its error codes, so they
    // depend on that library's wording.
    EXPECT_EQ(error, "Couldn't connect to server");

    // From here to the end of the test a request is given up after 600 ms; with the normal 20000
    // ms the silent server would make the test very slow.
    ShortLimits limits(600, 600);
    StatsServer silent("silent");
    EXPECT_FALSE(HttpPost::PostJson(silent.BaseUrl() + "/api/user/info", "{}", response, error));
    EXPECT_EQ(error, "Timeout was reached");
    // The silent server records requests without answering, so its count shows that a timeout
    // leads to two further tries.
    EXPECT_EQ(silent.Count(), 3);
}

TEST(HttpPostTest, FormPostToASilentEndpointEndsAtTheTimeLimit) {
    ShortLimits limits(600, 600);
    StatsServer silent("silent");
    std::string response;
    EXPECT_FALSE(HttpPost::PostForm(silent.StatsUrl(), {{"index", "i"}}, "", "", response));
    // A form is sent once only, unlike the JSON post with its three tries.
    EXPECT_EQ(silent.Count(), 1);
}

TEST(HttpPostTest, ProductionLimitsAreTensOfSeconds) {
    EXPECT_EQ(HttpPost::JsonTimeLimitMs(), 20000);
    EXPECT_EQ(HttpPost::FormTimeLimitMs(), 20000);
}

// A CA and a server certificate for 127.0.0.1 (and one for another name), made with the
// openssl command line.
class TlsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string d = dir.Path();
        std::string cmd =
            "cd '" + d +
            "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-keyout ca.key -out ca.pem -days 2 -subj '/CN=Stats Test CA' 2>/dev/null && "
            "for n in ip:IP:127.0.0.1 other:DNS:other.invalid; do name=${n%%:*}; san=${n#*:}; "
            "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            "-keyout $name.key -out $name.csr -subj /CN=server 2>/dev/null && "
            "printf 'subjectAltName=%s\\n' $san > $name.ext && "
            "openssl x509 -req -in $name.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-out $name.pem -days 2 -extfile $name.ext 2>/dev/null || exit 1; done";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The extra CA is a process-wide setting and its file disappears with `dir`, so it is cleared
    // after each test.
    void TearDown() override { HttpPost::SetExtraCaFile(""); }

    TempDir dir;
};

// The same server is contacted before and after its CA is added. Because nothing else changes, the
// first two failures must come from the unknown issuer.
TEST_F(TlsFixture, PeersAreVerifiedAgainstTheTrustedStore) {
    // The second argument joins the certificate and key paths with a colon.
    StatsServer server("accept", dir / "ip.pem:" + dir / "ip.key");
    std::string response, error;
    HttpPost::SetExtraCaFile("");
    EXPECT_FALSE(HttpPost::PostForm(server.StatsUrl(), {{"index", "i"}}, "", "", response));
    EXPECT_FALSE(HttpPost::PostJson(server.BaseUrl() + "/api/user/info", "{}", response, error));

    HttpPost::SetExtraCaFile(dir / "ca.pem");
    EXPECT_TRUE(HttpPost::PostForm(server.StatsUrl(), {{"index", "i"}}, "", "", response));
    EXPECT_EQ(response, "{\"result\":{\"res\":true}}");
    EXPECT_TRUE(HttpPost::PostJson(server.BaseUrl() + "/api/user/info", "{}", response, error));
}

// The issuer is trusted here, so only the name can be at fault: the certificate is for
// other.invalid while the connection goes to 127.0.0.1.
TEST_F(TlsFixture, HostNamesAreVerified) {
    StatsServer server("accept", dir / "other.pem:" + dir / "other.key");
    HttpPost::SetExtraCaFile(dir / "ca.pem");
    std::string response, error;
    EXPECT_FALSE(HttpPost::PostForm(server.StatsUrl(), {{"index", "i"}}, "", "", response));
    EXPECT_FALSE(HttpPost::PostJson(server.BaseUrl() + "/api/user/info", "{}", response, error));
    // The handshake must fail before any data is sent, so the server has no request on record.
    EXPECT_EQ(server.Count(), 0);
}

}  // namespace
