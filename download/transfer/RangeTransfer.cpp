/*
 * Runs one HTTP range request through libcurl and passes its bytes to the owner. The constructor
 * fixes the range and sets up the handle; Run then blocks while libcurl calls OnHeader, OnWrite
 * and OnProgress. The headers that OnHeader keeps are judged once, at the first body block, so a
 * reply that does not match delivers nothing to the owner. Run reports the curl code with the
 * badReply flag, and Settle turns such a pair into the link's final result and state.
 */
#include "download/transfer/RangeTransfer.h"

#include "app/ILog.h"
#include "download/transfer/LinkSpeed.h"
#include "download/transfer/ProxyOption.h"
#include "net/TransferPolicy.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The prefix must be given in lower case, since only the text is folded. The text is a libcurl
// buffer without a terminator, hence the explicit size.
bool StartsWithNoCase(const char* text, size_t size, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (size < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Header lines arrive with their line break, which would spoil the comparison with "identity".
std::string Trim(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

}  // namespace

// The range is copied because link.pos and link.end can change while the transfer runs, and the
// reply must be checked against what was asked.
RangeTransfer::RangeTransfer(ILinkOwner& owner, LinkItem& link, int64_t total,
                             const DownloadProxy& proxy)
    : owner(owner), link(link), requestStart(link.pos), requestEnd(link.end), total(total) {
    CURL* curl = curl_easy_init();
    handle = curl;
    if (curl == nullptr) return;
    // A refused URL leaves the handle null, which Run reports as CURLE_FAILED_INIT.
    if (!TransferPolicy::Apply(curl, link.url, Redirects::kFollow)) {
        curl_easy_cleanup(curl);
        handle = nullptr;
        return;
    }
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Downloader");
    // A status of 400 or above ends the transfer with an error instead of delivering the error
    // page as body data.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RangeTransfer::OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &RangeTransfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &RangeTransfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // libcurl calls OnProgress only while this option is off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    ProxyOption::Apply(curl, proxy);
    if (requestEnd <= 0xFFFFFFFFLL && requestEnd <= total) {
        char range[64];
        // Both ends are inclusive: 0-1048575 asks for 1048576 bytes.
        snprintf(range, sizeof(range), "%lld-%lld", static_cast<long long>(requestStart),
                 static_cast<long long>(requestEnd));
        curl_easy_setopt(curl, CURLOPT_RANGE, range);
    }
}

RangeTransfer::~RangeTransfer() {
    if (handle != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle));
}

void RangeTransfer::Run() {
    if (handle == nullptr) {
        WriteLog("Download_Internal Error : pItem curl == NULL.\n");
        owner.OnLinkEnded(link, CURLE_FAILED_INIT, false);
        return;
    }
    CURLcode result = curl_easy_perform(static_cast<CURL*>(handle));
    owner.OnLinkEnded(link, result, badReply);
}

void RangeTransfer::Settle(LinkItem& link, int result, bool badReply, uint32_t now) {
    link.result = result;
    link.finishTick = now;
    LinkSpeed::OnEnded(link);
    // Refusing the data makes libcurl report a mere write error; this puts the real cause in its
    // place.
    if (badReply) link.result = CURLE_RANGE_ERROR;
    // A complete range has succeeded however its reply ended: a body that ran on past the
    // range, or a range lowered by a split while it ran, ends the transfer with an error.
    if (!badReply && link.pos > link.end) link.result = CURLE_OK;
    // link.pos is one past the last byte received: with end 99, 100 is complete, while 99 still
    // lacks a byte and cannot count as success even if libcurl saw a clean end.
    if (link.result == CURLE_OK && link.pos <= link.end) link.result = CURLE_PARTIAL_FILE;
    if (link.state == kLinkRunning) link.state = link.result == CURLE_OK ? kLinkDone : kLinkFailed;
    link.handle = nullptr;
}

bool RangeTransfer::ContentRangeMatches(const std::string& value, int64_t start, int64_t end,
                                        int64_t total) {
    long long first = -1, last = -1;
    char size[32] = {};
    if (std::sscanf(value.c_str(), "bytes %lld-%lld/%31s", &first, &last, size) != 3) return false;
    if (first != start || last != end) return false;
    return std::strcmp(size, "*") == 0 || std::strtoll(size, nullptr, 10) == total;
}

bool RangeTransfer::ReplyMatches() {
    // Bytes in an encoding nobody asked for are not the file's bytes.
    if (!contentEncoding.empty() && contentEncoding != "identity") return false;
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_RESPONSE_CODE, &code);
    if (code == 206) return ContentRangeMatches(contentRange, requestStart, requestEnd, total);
    if (code == 200) {
        // A server that ignores ranges sends the whole file: usable only when the whole
        // file is what was asked for. A 200 of another range's length is some other body.
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // For a total of 1000 the request must have been 0 to 999. An unknown length stays -1, so
        // such a reply is refused.
        return requestStart == 0 && requestEnd == total - 1 && length == total;
    }
    return false;
}

size_t RangeTransfer::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto transfer = static_cast<RangeTransfer*>(self);
    size_t n = size * count;
    // All headers of the reply have arrived by the first body block, so one check is enough.
    if (!transfer->replyChecked) {
        transfer->replyChecked = true;
        if (!transfer->ReplyMatches()) {
            long code = 0;
            curl_easy_getinfo(static_cast<CURL*>(transfer->handle), CURLINFO_RESPONSE_CODE, &code);
            WriteLog(
                "Download_Internal : reply does not match the range, ID(%d), status(%ld), "
                "range(%s).\n",
                transfer->link.id, code, transfer->contentRange.c_str());
            transfer->badReply = true;
        }
    }
    // A count other than the one offered makes libcurl end the transfer; the same holds for what
    // WriteLinkData returns.
    if (transfer->badReply) return 0;
    return transfer->owner.WriteLinkData(transfer->link, data, n);
}

size_t RangeTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto transfer = static_cast<RangeTransfer*>(self);
    size_t n = size * count;
    if (StartsWithNoCase(data, n, "http/")) {
        // A new reply (after a redirect): its own headers count.
        transfer->contentRange.clear();
        transfer->contentEncoding.clear();
    } else if (StartsWithNoCase(data, n, "content-range:")) {
        // 14 is the length of "content-range:", as 17 below is that of "content-encoding:".
        transfer->contentRange = Trim(std::string(data + 14, n - 14));
    } else if (StartsWithNoCase(data, n, "content-encoding:")) {
        transfer->contentEncoding = Trim(std::string(data + 17, n - 17));
    }
    return n;
}

// A nonzero return aborts the transfer. libcurl also calls this while no data arrives, so a silent
// link can still be stopped.
int RangeTransfer::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t) {
    auto transfer = static_cast<RangeTransfer*>(self);
    return transfer->owner.ShouldAbortLink(transfer->link) ? 1 : 0;
}
