// What the statistics code sends, as the loopback server saw it on the wire: the
// user-information request (a JSON post with its own content type, charset field and user
// agent, whose redirect is not followed) and the record posts (multipart forms with no user
// agent, each part named, only the log archive a file part).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stats/StatsFixture.h"

namespace {

using statstest::ReporterFixture;
using Request = testsupport::StatsServer::Request;
using Part = testsupport::StatsServer::Part;

const Request* Find(const std::vector<Request>& requests, const std::string& path) {
    for (const Request& request : requests) {
        if (request.path == path) return &request;
    }
    return nullptr;
}

std::vector<std::string> NamesOf(const std::vector<Part>& parts) {
    std::vector<std::string> names;
    for (const Part& part : parts) names.push_back(part.name);
    return names;
}

void FailDownload(StatsReporter& reporter) {
    reporter.MarkInstallRequested();
    reporter.MarkDownloadStart();
    DownloadOutcome outcome;
    outcome.errorCode = 16;
    outcome.errorText = "DispatchFailError";
    reporter.MarkDownloadEnd(outcome);
}

// A text field: a disposition with its name only, no file name and no content type.
void ExpectTextPart(const Part& part) {
    SCOPED_TRACE(part.name);
    EXPECT_FALSE(part.isFile);
    EXPECT_EQ(part.fileName, "");
    EXPECT_EQ(part.contentType, "");
    EXPECT_EQ(part.headers.Names(), "content-disposition");
    EXPECT_EQ(part.headers.Value("Content-Disposition"), "form-data; name=\"" + part.name + "\"");
}

// The head of a record post: a multipart POST to the endpoint with the index in the query.
void ExpectRecordPost(const Request& post) {
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/api/common_json_post/?index=common_soft_install");
    EXPECT_EQ(post.headers.Value("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u)
        << post.headers.Value("Content-Type");
    EXPECT_EQ(post.headers.Count("Content-Type"), 1);
    EXPECT_FALSE(post.headers.Has("User-Agent")) << "the library sends none of its own";
}

class StatsRequestsTest : public ReporterFixture {};

}  // namespace

TEST_F(StatsRequestsTest, UserInformationRequestIsAJsonPostWithItsCharsetAndAgent) {
    auto reporter = MakeReporter();
    ASSERT_TRUE(reporter->SendStartReport());
    const std::vector<Request> requests = server.Requests();
    const Request* info = Find(requests, "/api/user/info");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->method, "POST");
    EXPECT_EQ(info->query, "");
    EXPECT_EQ(info->headers.Count("Content-Type"), 1);
    EXPECT_EQ(info->headers.Value("Content-Type"), "application/json");
    EXPECT_EQ(info->headers.Count("charsets"), 1);
    EXPECT_EQ(info->headers.Value("charsets"), "utf-8");
    EXPECT_EQ(info->headers.Value("User-Agent"), "utilities");
    EXPECT_EQ(info->headers.Names(), "host,user-agent,accept,content-type,charsets,content-length");
    std::string body;
    ASSERT_TRUE(server.Record(info->seq - 1).Get("body_text", body));
    EXPECT_EQ(info->headers.Value("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(body.rfind("{\"machine_id\":\"", 0), 0u) << body;
    EXPECT_NE(
        body.find("\", \"email\":\"\", \"domain\":\"clipvane.example\", \"app_id\":\"clipvane\", "
                  "\"app_platform\":\"x64\", \"app_version\":\"1\"}"),
        std::string::npos)
        << body;
}

TEST_F(StatsRequestsTest, StartRecordPostsTwoTextFields) {
    auto reporter = MakeReporter();
    ASSERT_TRUE(reporter->SendStartReport());
    const std::vector<Request> requests = server.Requests();
    const Request* post = Find(requests, "/api/common_json_post/");
    ASSERT_NE(post, nullptr);
    ExpectRecordPost(*post);
    EXPECT_EQ(NamesOf(post->parts), (std::vector<std::string>{"index", "json_data"}));
    for (const Part& part : post->parts) ExpectTextPart(part);
}

TEST_F(StatsRequestsTest, FailedRunsCloseRecordSendsTheArchiveAsAFilePartWithItsName) {
    testsupport::WriteFile(tempDir / "devcon.log", "devcon: checked 3 tokens\n");
    auto reporter = MakeReporter();
    FailDownload(*reporter);
    ASSERT_TRUE(reporter->SendCloseReport(CloseInfo()));
    const std::vector<Request> requests = server.Requests();
    const Request* post = Find(requests, "/api/common_json_post/");
    ASSERT_NE(post, nullptr);
    ExpectRecordPost(*post);
    ASSERT_EQ(NamesOf(post->parts),
              (std::vector<std::string>{"index", "json_data", "upload_type", "upload_file"}));
    for (size_t i = 0; i < 3; ++i) ExpectTextPart(post->parts[i]);
    const Part& file = post->parts[3];
    EXPECT_TRUE(file.isFile);
    EXPECT_EQ(file.fileName, "installEx.zip");
    EXPECT_EQ(file.headers.Value("Content-Disposition"),
              "form-data; name=\"upload_file\"; filename=\"installEx.zip\"");
    EXPECT_EQ(file.contentType, "application/octet-stream");
    EXPECT_EQ(file.headers.Names(), "content-disposition,content-type");
}

// The user-profile service's redirect ends the request: the answer is the redirect's own
// (empty) body, so nothing is cached, and the address it names is never asked.
TEST_F(StatsRequestsTest, UserInformationRequestDoesNotFollowARedirect) {
    ASSERT_TRUE(server.SetMode("redirect", "user"));
    auto reporter = MakeReporter();
    ASSERT_TRUE(reporter->SendStartReport());
    const std::vector<Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/user/info");
    EXPECT_EQ(requests[1].path, "/api/common_json_post/");
    EXPECT_EQ(Find(requests, "/redirected/api/user/info"), nullptr);
    EXPECT_NE(Logged().find("Get cscode from Web stats failed"), std::string::npos) << Logged();
}
