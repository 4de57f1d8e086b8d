/*
 * Sends the short requests that judge a mirror: one for the file's length and one or two for its
 * capacity page. Each request gets a fresh curl handle from NewProbe, which applies the shared
 * limits, proxy and cancel callback, and the handle is freed before the result is returned.
 * Failures come back as values, -1 or "error", that callers compare like any other answer.
 */
#include "download/mirrors/MirrorProbe.h"

#include "download/mirrors/MirrorUrl.h"
#include "download/mirrors/ProbeLog.h"
#include "download/transfer/ProxyOption.h"
#include "net/TransferPolicy.h"

#include <curl/curl.h>

namespace {

// A nonzero result makes libcurl abort the transfer, so a cancelled probe ends as a failed one. A
// null flag means the probe cannot be cancelled.
int AbortWhenCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto cancel = static_cast<const std::atomic<bool>*>(flag);
    return cancel != nullptr && cancel->load() ? 1 : 0;
}

// Options every probe shares.
CURL* NewProbe(const std::string& url, Redirects redirects, const std::atomic<bool>* cancel,
               const DownloadProxy& proxy) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) return nullptr;
    if (!TransferPolicy::Apply(handle, url, redirects)) {
        curl_easy_cleanup(handle);
        return nullptr;
    }
    ProxyOption::Apply(handle, proxy);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, MirrorProbe::kConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, MirrorProbe::kTotalTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &AbortWhenCancelled);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    // libcurl calls the progress callback only when this is 0; without it the cancel flag would go
    // unread during a transfer.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    return handle;
}

// The capacity page's answer is the mirror's own text, and the install log is uploaded
// after a failure: the log takes at most 64 of its printable characters.
std::string LoggableReply(const std::string& reply) {
    constexpr size_t kMaxLogged = 64;
    std::string text;
    for (char c : reply) {
        if (text.size() == kMaxLogged) break;
        // Dropping control characters also drops line breaks, so a reply cannot spread over
        // several log lines.
        if (c >= 0x20 && c <= 0x7e) text += c;
    }
    return text;
}

}  // namespace

int64_t MirrorProbe::GetDownloadFileLenth(const std::string& url) {
    CURL* handle = NewProbe(url, Redirects::kFollow, cancel, proxy);
    if (handle == nullptr) return -1;
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Lavf/55.13.102");
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    // Asks for the headers only (HEAD), so the release itself is not downloaded to learn its size.
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    CURLcode result = curl_easy_perform(handle);
    int64_t length = -1;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // An error page has a length of its own, so only a 2xx answer may replace the -1.
    if (result == CURLE_OK && status >= 200 && status < 300) {
        curl_off_t reported = -1;
        if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reported) == CURLE_OK) {
            // libcurl reports -1 itself when the server sent no length, which matches the failure
            // value.
            length = reported;
        }
    }
    curl_easy_cleanup(handle);
    ProbeLog::WriteTo(log, "Download_GetDownloadFileLenth : result(%d), url_err(%d).\n",
                      static_cast<int>(length), static_cast<int>(result));
    return length;
}

std::string MirrorProbe::HttpGetText(const std::string& url, size_t maxBytes) {
    CURL* handle = NewProbe(url, Redirects::kRefuse, cancel, proxy);
    if (handle == nullptr) return "error";
    // A body larger than maxBytes makes the write callback fail, so the caller gets "error" and
    // not a cut-off text.
    CappedBody collected(maxBytes);
    // Turns a status of 400 or above into a transfer error; a 3xx still ends as CURLE_OK and is
    // caught by the status check below.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &TransferPolicy::CollectCapped);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &collected);
    CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(handle);
    // A redirect is not followed here, and its body is not the page's.
    return result == CURLE_OK && status >= 200 && status < 300 ? collected.text : "error";
}

bool MirrorProbe::GetNetworkNotFull(const std::string& url) {
    // CDN hosts are not asked for a capacity page and count as not full.
    if (IsCdnUrl(url)) return true;
    std::string host = ExtractHost(url);
    if (host.empty()) return false;
    // The host keeps its port, so both schemes ask the same one. Plain http is tried whenever the
    // https reply does not say there is room, not only when the request fails.
    for (const char* scheme : {"https://", "http://"}) {
        if (cancel != nullptr && cancel->load()) return false;
        std::string reply = HttpGetText(scheme + host + "/flag.php");
        ProbeLog::WriteTo(log, "Download : GetNetworkNotFull IP(%s), Result(%s).\n", host.c_str(),
                          LoggableReply(reply).c_str());
        // "10" passes, while "1" alone, "0" and the "error" of a failed request do not.
        if (reply.size() >= 2 && reply[0] == '1') return true;
    }
    return false;
}
