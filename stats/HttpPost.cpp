#include "stats/HttpPost.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/win32.h"

namespace {

std::mutex caLock;
bool caLoaded = false;
std::string extraCaFile;
std::atomic<long> jsonLimitMs{0};
std::atomic<long> formLimitMs{0};

void EnsureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Adds the extra certificates to the handshake's store, next to the system's own.
CURLcode AddExtraCertificates(CURL*, void* sslContext, void*) {
    std::string path = HttpPost::GetExtraCaFile();
    if (path.empty()) return CURLE_OK;
    struct BioDeleter {
        void operator()(BIO* bio) const { BIO_free(bio); }
    };
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_file(path.c_str(), "r"));
    if (!bio) return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    int added = 0;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(store, cert) == 1) ++added;
        X509_free(cert);
    }
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

void SetSecureTransport(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, AddExtraCertificates);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void HttpPost::SetExtraCaFile(const std::string& path) {
    std::lock_guard<std::mutex> guard(caLock);
    extraCaFile = path;
    caLoaded = true;
}

std::string HttpPost::GetExtraCaFile() {
    std::lock_guard<std::mutex> guard(caLock);
    if (!caLoaded) {
        const char* value = std::getenv("CV_STATS_CA_FILE");
        extraCaFile = value ? value : "";
        caLoaded = true;
    }
    return extraCaFile;
}

void HttpPost::SetTimeLimitsForTesting(long jsonMs, long formMs) {
    jsonLimitMs = jsonMs;
    formLimitMs = formMs;
}

long HttpPost::JsonTimeLimitMs() {
    long value = jsonLimitMs;
    return value > 0 ? value : kJsonTimeLimitMs;
}

long HttpPost::FormTimeLimitMs() {
    long value = formLimitMs;
    return value > 0 ? value : kFormTimeLimitMs;
}

bool HttpPost::PostJson(const std::string& url, const std::string& body, std::string& response,
                        std::string& error) {
    EnsureGlobalInit();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "charsets: utf-8");
    CURLcode result = CURLE_FAILED_INIT;
    for (int attempt = 0; attempt < kJsonAttempts; ++attempt) {
        CURL* curl = curl_easy_init();
        if (curl == nullptr) continue;
        std::string received;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        SetSecureTransport(curl);
        curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, JsonTimeLimitMs());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "utilities");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (result == CURLE_OK) {
            response += received;
            break;
        }
    }
    curl_slist_free_all(headers);
    if (result != CURLE_OK) {
        error = curl_easy_strerror(result);
        return false;
    }
    return true;
}

bool HttpPost::PostForm(const std::string& url, const Fields& fields, const std::string& fileField,
                        const std::string& filePath, std::string& response) {
    EnsureGlobalInit();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    curl_mime* form = curl_mime_init(curl);
    for (const auto& field : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    if (!fileField.empty() && FileExists(filePath)) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, fileField.c_str());
        curl_mime_filedata(part, filePath.c_str());
        curl_mime_filename(part, FileName(filePath).c_str());
    }
    std::string received;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, FormTimeLimitMs());
    SetSecureTransport(curl);
    CURLcode result = curl_easy_perform(curl);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return false;
    response += received;
    return true;
}
