#include "net/TransferPolicy.h"

#include "net/TlsSettings.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

namespace {

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
        if (text[i] == 0 || std::tolower(static_cast<unsigned char>(text[i])) !=
                                static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// Every transfer runs on the thread that called curl_easy_perform, one at a time, so the
// hops of the transfer under way are this thread's; its first request starts afresh.
thread_local bool wasSecure = false;

// Called before every request of a transfer, the first and each redirect's: once a request
// went over https, a later one may not go over plain http.
int RefuseSecureToPlain(void* handle, char*, char*, int, int) {
    long hops = 0;
    char* url = nullptr;
    if (curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_REDIRECT_COUNT, &hops) != CURLE_OK ||
        curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK ||
        url == nullptr) {
        return CURL_PREREQFUNC_ABORT;
    }
    if (hops == 0) wasSecure = false;
    if (StartsWithNoCase(url, "https://")) {
        wasSecure = true;
        return CURL_PREREQFUNC_OK;
    }
    return wasSecure ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

}  // namespace

void TransferPolicy::InitProcess() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

bool TransferPolicy::Apply(void* curlHandle, const std::string& url, Redirects redirects) {
    CURL* handle = static_cast<CURL*>(curlHandle);
    bool follow = redirects == Redirects::kFollow;
    // A secure request stays secure through its redirects.
    bool secure = StartsWithNoCase(url.c_str(), "https://");
    // An option this libcurl does not take would leave the transfer without that rule.
    return curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https") ==
               CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &RefuseSecureToPlain) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_PREREQDATA, handle) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           ApplyTlsVerification(handle);
}

size_t TransferPolicy::CollectCapped(char* data, size_t size, size_t count, void* body) {
    auto capped = static_cast<CappedBody*>(body);
    size_t n = size * count;
    if (capped->text.size() + n > capped->limit) return 0;
    capped->text.append(data, n);
    return n;
}
