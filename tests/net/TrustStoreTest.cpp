// The trust store every TLS transfer shares, checked against the test CA's real server
// certificate.
#include "net/TrustStore.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Whether the test server's certificate chains up to a certificate of store.
bool Trusts(X509_STORE* store) {
    FILE* file = std::fopen(GetTestTls().certFile.c_str(), "r");
    if (file == nullptr) return false;
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    bool trusted = cert != nullptr && context != nullptr &&
                   X509_STORE_CTX_init(context, store, cert, nullptr) == 1 &&
                   X509_verify_cert(context) == 1;
    X509_STORE_CTX_free(context);
    X509_free(cert);
    return trusted;
}

}  // namespace

TEST(TrustStoreTest, SystemCertificatesAndEveryExtraFileAreTrusted) {
    testsupport::TempDir emptyFolder;
    // OpenSSL's own default places, pointed at the test CA: the system store of a libcurl
    // that names neither a bundle nor a folder.
    testsupport::ScopedEnv file("SSL_CERT_FILE", GetTestTls().caFile);
    testsupport::ScopedEnv folder("SSL_CERT_DIR", emptyFolder.Path());
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info->cainfo, nullptr) << "this libcurl names no CA bundle";
    const std::string ca = GetTestTls().caFile;
    const std::string bundle = info->cainfo;
    struct Case {
        const char* name;
        const char* bundle;
        std::vector<std::string> extras;
        bool loads;
        bool trusted;
    } cases[] = {
        {"libcurl without a bundle or folder", nullptr, {}, true, true},
        {"the system bundle alone", bundle.c_str(), {}, true, false},
        {"the test CA as the only extra file", bundle.c_str(), {ca}, true, true},
        {"the test CA as the second extra file", bundle.c_str(), {bundle, ca}, true, true},
        {"an extra file that cannot be read",
         bundle.c_str(),
         {ca, "/nonexistent/ca.pem"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X509_STORE* store = TrustStore::Load(c.bundle, nullptr, c.extras);
        EXPECT_EQ(store != nullptr, c.loads);
        if (store == nullptr) continue;
        EXPECT_EQ(Trusts(store), c.trusted);
        X509_STORE_free(store);
    }
}
