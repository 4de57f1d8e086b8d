// The one transfer policy where a test can see it without a hostile mirror (those are in
// tests/faults): bodies kept in memory are capped, and a redirect loop ends.
#include "download/mirrors/MirrorProbe.h"
#include "net/TransferPolicy.h"
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

namespace {

using dltest::At;
using Mirror = MirrorServer::Mirror;

class TransferPolicyTest : public dltest::DownloadFixture {};

}  // namespace

TEST_F(TransferPolicyTest, ABodyKeptInMemoryIsCappedAndLargerIsAFailure) {
    MakeFile(TransferPolicy::kMaxBodyInMemory);
    {
        MirrorServer server(Source(), {At("127.0.0.2")});
        EXPECT_TRUE(MirrorProbe(nullptr).HttpGetText(server.Urls()[0]) == content);
    }
    MakeFile(TransferPolicy::kMaxBodyInMemory + 1);
    MirrorServer server(Source(), {At("127.0.0.2")});
    EXPECT_EQ(MirrorProbe(nullptr).HttpGetText(server.Urls()[0]), "error");
}

TEST_F(TransferPolicyTest, RedirectsEndAfterFiveAndTheSmallGetsFollowNone) {
    MakeFile(1000);
    MirrorServer server(Source(), {At("127.0.0.2"), At("127.0.0.3")});
    server.SetFault(0, "redirect:" + server.Urls()[0]);
    EXPECT_EQ(MirrorProbe(nullptr).GetDownloadFileLenth(server.Urls()[0]), -1);
    EXPECT_EQ(dltest::ServedByMirrors(server, 1, "heads"), TransferPolicy::kMaxRedirects + 1);
    // A size request follows a redirect to another mirror; a small GET does not.
    server.SetFault(0, "redirect:" + server.Urls()[1]);
    EXPECT_EQ(MirrorProbe(nullptr).GetDownloadFileLenth(server.Urls()[0]), 1000);
    EXPECT_EQ(MirrorProbe(nullptr).HttpGetText(server.Urls()[0]), "error");
}

TEST_F(TransferPolicyTest, ARequestThatWasSecureNeverGoesBackToPlainHttp) {
    MakeFile(1000);
    SetDownloadCaFile(GetTestTls().caFile);
    Mirror start = At("127.0.0.2"), secure = At("127.0.0.3"), plain = At("127.0.0.4");
    secure.tls = true;
    MirrorServer server(Source(), {start, secure, plain});
    server.SetFault(0, "redirect:" + server.Urls()[1]);
    // Up to https is fine.
    EXPECT_EQ(MirrorProbe(nullptr).GetDownloadFileLenth(server.Urls()[0]), 1000);
    // Down again is not, also when the chain began with plain http.
    server.SetFault(1, "redirect:" + server.Urls()[2]);
    EXPECT_EQ(MirrorProbe(nullptr).GetDownloadFileLenth(server.Urls()[0]), -1);
    EXPECT_EQ(MirrorProbe(nullptr).GetDownloadFileLenth(server.Urls()[1]), -1);
    EXPECT_EQ(
        dltest::ServedByMirrors(server, 3, "heads") - dltest::ServedByMirrors(server, 2, "heads"),
        0u)
        << "the plain mirror was asked after https";
}
