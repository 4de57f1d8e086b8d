#include "stats/HttpPost.h"

#include "app/AnsiText.h"
#include "download/verify/Md5Digest.h"
#include "net/TlsSettings.h"
#include "net/TransferPolicy.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/win32.h"

namespace {

std::atomic<long> jsonLimitMs{0};
std::atomic<long> formLimitMs{0};
thread_local const std::atomic<bool>* threadStop = nullptr;

int StopWhenAsked(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return HttpPost::StopAsked() ? 1 : 0;
}

void EndEarlyWhenAsked(CURL* curl) {
    if (threadStop == nullptr) return;
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &StopWhenAsked);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& data) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(OpenNarrowPath(path.c_str(), L"rb"), &std::fclose);
    if (!file) return false;
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file.get())) > 0;) data.append(block, n);
    return std::ferror(file.get()) == 0;
}

std::string FileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

HttpPost::StopScope::StopScope(const std::atomic<bool>* stop) : previous(threadStop) {
    threadStop = stop;
}

HttpPost::StopScope::~StopScope() { threadStop = previous; }

bool HttpPost::StopAsked() { return threadStop != nullptr && threadStop->load(); }

void HttpPost::SetExtraCaFile(const std::string& path) { SetStatsCaFile(path); }

std::string HttpPost::GetExtraCaFile() { return GetStatsCaFile(); }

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
    TransferPolicy::InitProcess();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, "charsets: utf-8");
    CURLcode result = CURLE_FAILED_INIT;
    for (int attempt = 0; attempt < kJsonAttempts && !StopAsked(); ++attempt) {
        CURL* curl = curl_easy_init();
        if (curl == nullptr) continue;
        CappedBody received(TransferPolicy::kMaxBodyInMemory);
        if (!TransferPolicy::Apply(curl, url, Redirects::kRefuse)) {
            curl_easy_cleanup(curl);
            result = CURLE_FAILED_INIT;
            continue;
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_HEADER, 0L);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TransferPolicy::CollectCapped);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, JsonTimeLimitMs());
        EndEarlyWhenAsked(curl);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "utilities");
        result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (result == CURLE_OK) {
            response += received.text;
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
    TransferPolicy::InitProcess();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    curl_mime* form = curl_mime_init(curl);
    for (const auto& field : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, field.first.c_str());
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    // Read here rather than by libcurl, which would open the name in the ANSI code page.
    std::string fileData;
    if (!fileField.empty() && FileExists(filePath) && ReadWholeFile(filePath, fileData)) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, fileField.c_str());
        curl_mime_data(part, fileData.data(), fileData.size());
        curl_mime_filename(part, FileName(filePath).c_str());
        curl_mime_type(part, "application/octet-stream");
    }
    CappedBody received(TransferPolicy::kMaxBodyInMemory);
    if (!TransferPolicy::Apply(curl, url, Redirects::kRefuse)) {
        curl_mime_free(form);
        curl_easy_cleanup(curl);
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TransferPolicy::CollectCapped);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, FormTimeLimitMs());
    EndEarlyWhenAsked(curl);
    CURLcode result = curl_easy_perform(curl);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) return false;
    response += received.text;
    return true;
}
