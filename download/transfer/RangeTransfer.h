// One link's HTTP range transfer: the libcurl handle, its callbacks, and the check that
// the mirror really answers with the requested bytes before any byte is written.
#pragma once

#include "download/IDownloader.h"
#include "download/transfer/ILinkOwner.h"

#include <cstdint>
#include <string>

class RangeTransfer {
public:
    static constexpr long kConnectTimeoutSeconds = 5;
    // Longer than the dispatcher's stall time, so that a link that receives nothing is
    // moved by the stall rule; the library's own abort is the backstop for the links the
    // dispatcher leaves alone.
    static constexpr long kLowSpeedSeconds = 10;
    static constexpr long kTotalTimeoutSeconds = 20000;
    static constexpr long kReceiveBuffer = 256 * 1024;

    // owner outlives the transfer; link lives in owner's table, which never drops entries.
    RangeTransfer(ILinkOwner& owner, LinkItem& link, int64_t total, const DownloadProxy& proxy);
    RangeTransfer(const RangeTransfer&) = delete;
    RangeTransfer& operator=(const RangeTransfer&) = delete;
    ~RangeTransfer();

    void* Handle() const { return handle; }
    // The link thread's body: performs the transfer and reports its end to the owner.
    void Run();

    // Records how the link's transfer ended at tick now: its result (a reply that was not
    // the range, or a range that ended short, is a failure), its state unless the
    // dispatcher or Stop set one, and its speed.
    static void Settle(LinkItem& link, int result, bool badReply, uint32_t now);
    // "bytes S-E/T" naming exactly [start, end] of a file of total bytes ("*" allowed).
    static bool ContentRangeMatches(const std::string& value, int64_t start, int64_t end,
                                    int64_t total);

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, int64_t, int64_t, int64_t, int64_t);
    bool ReplyMatches();

    ILinkOwner& owner;
    LinkItem& link;
    void* handle = nullptr;
    int64_t requestStart;
    int64_t requestEnd;
    int64_t total;
    std::string contentRange;
    std::string contentEncoding;
    bool replyChecked = false;
    bool badReply = false;
};
