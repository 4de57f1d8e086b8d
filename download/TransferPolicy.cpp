/*
 * Sets the options a curl handle needs before a transfer: URL, allowed protocols, redirect rules
 * and certificate checks. CollectCapped is the write callback that gathers a reply body in memory
 * up to a limit.
 */
#include "download/TransferPolicy.h"

#include "download/TlsSettings.h"

#include <curl/curl.h>

#include <cctype>

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace

void TransferPolicy::Apply(void* curlHandle, const std::string& url, Redirects redirects) {
    CURL* handle = static_cast<CURL*>(curlHandle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request stays secure through its redirects.
    bool secure = StartsWithNoCase(url, "https://");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, redirects == Redirects::kFollow ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl's timeouts from using signals, which act on the whole process and not on one
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    ApplyTlsVerification(handle);
}

size_t TransferPolicy::CollectCapped(char* data, size_t size, size_t count, void* body) {
    auto capped = static_cast<CappedBody*>(body);
    size_t n = size * count;
    // Returning less than n makes libcurl end the transfer with a write error. With a limit of 10
    // and 8 bytes held, a block of 2 is taken and one of 3 is refused whole.
    if (capped->text.size() + n > capped->limit) return 0;
    capped->text.append(data, n);
    return n;
}
