/*
 * Carries one client connection through its requests, over plain TCP or TLS. Each request is read,
 * routed to a ResponsePlan, perhaps delayed, and then answered from memory or pumped from the file
 * in chunks; a keep-alive reply leads back to ReadRequest. Each handler holds a shared pointer to
 * the session, so it lives as long as an operation is outstanding. The plan, the sent count and
 * the pending log entry describe the current request, and Record writes that entry at most once.
 */
#include "tools/mirror-server/MirrorSession.h"

#include <boost/asio/write.hpp>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace mirrorserver {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;

namespace {

// Large enough that unlimited loopback transfers cost few system calls.
constexpr size_t kChunkBytes = 256 * 1024;
// A larger request body makes the read fail, and OnRequest answers that with 400.
constexpr size_t kRequestBodyLimit = 64 * 1024;
constexpr int kResetDrainStepMs = 5;
// At 5 ms a step this allows about 400 looks at the send queue.
constexpr int kResetDrainLimitMs = 2000;

}  // namespace

// The parameter has been moved from by the time the timer is built, so this->stream is needed to
// reach the member of the same name.
template <class Stream>
MirrorSession<Stream>::MirrorSession(Stream stream, ServerContext& context, size_t mirrorIndex)
    : stream(std::move(stream)),
      context(context),
      mirrorIndex(mirrorIndex),
      state(*context.mirrors[mirrorIndex]),
      router(context, mirrorIndex),
      timer(this->stream.get_executor()) {}

// A session ends without Close when the server stops; what it was answering is logged then.
template <class Stream>
MirrorSession<Stream>::~MirrorSession() {
    // Does nothing if the request has already been logged.
    Record();
}

template <class Stream>
void MirrorSession<Stream>::Start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
        // Bounds the handshake to 30 seconds. The limit is lifted in the handler, or it would
        // later cut off long transfers and deliberate hangs.
        beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
        stream.async_handshake(net::ssl::stream_base::server,
                               [self = this->shared_from_this()](beast::error_code ec) {
                                   beast::get_lowest_layer(self->stream).expires_never();
                                   if (ec) return self->Close();
                                   self->ReadRequest();
                               });
    } else {
        ReadRequest();
    }
}

template <class Stream>
void MirrorSession<Stream>::ReadRequest() {
    // A parser serves one message only, so each request gets a new one. The buffer is kept, as it
    // may already hold the start of the next request.
    parser.emplace();
    parser->body_limit(kRequestBodyLimit);
    http::async_read(
        stream, buffer, *parser,
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRequest(ec); });
}

template <class Stream>
void MirrorSession<Stream>::OnRequest(beast::error_code ec) {
    if (ec) {
        // These errors mean that the client has left or the read was cancelled, so nobody waits
        // for a reply. Other errors get a 400 and the connection is not kept alive.
        if (ec != http::error::end_of_stream && ec != net::error::eof &&
            ec != net::error::operation_aborted && ec != net::error::connection_reset) {
            plan = TextReply(400, "bad request\n", false);
            sent = 0;
            replying = true;
            if (context.requestLog.Enabled()) {
                // No usable request exists, so the entry names only the mirror; Record adds status
                // and bytes.
                pending.emplace();
                pending->mirror = mirrorIndex;
            }
            return WriteSmall();
        }
        return Close();
    }
    const auto& request = parser->get();
    // Reset before routing, so a request closed during its delay is logged with no status and zero
    // bytes.
    sent = 0;
    replying = false;
    RequestInfo info;
    info.method = std::string(request.method_string());
    info.target = std::string(request.target());
    auto range = request.find(http::field::range);
    if (range != request.end()) info.range = std::string(range->value());
    info.keepAlive = request.keep_alive();
    plan = router.Route(info);
    if (plan.logged) Remember(request);
    if (plan.delayMs > 0) {
        // The delay comes before the action is looked at, so it also postpones a close or a hang.
        timer.expires_after(std::chrono::milliseconds(plan.delayMs));
        timer.async_wait([self = this->shared_from_this()](beast::error_code waitEc) {
            if (waitEc) return self->Close();
            self->Answer();
        });
        return;
    }
    Answer();
}

template <class Stream>
void MirrorSession<Stream>::Answer() {
    switch (plan.action) {
        case ResponsePlan::Action::Close:
            return Close();
        case ResponsePlan::Action::Hang:
            return HoldOpen();
        case ResponsePlan::Action::Reply:
            break;
    }
    replying = true;
    // Counted as the reply starts, not when it completes. The 400 for an unreadable request
    // bypasses this.
    if (plan.mirrorReply) state.answers++;
    // PumpFile is only for replies that carry file bytes; the rest go out in a single write.
    if (!plan.fileBody || plan.length == 0) return WriteSmall();
    sent = 0;
    net::async_write(stream, net::buffer(plan.head),
                     [self = this->shared_from_this()](beast::error_code ec, size_t) {
                         if (ec) return self->Close();
                         self->PumpFile();
                     });
}

template <class Stream>
void MirrorSession<Stream>::WriteSmall() {
    // Kept in a member because async_write refers to the bytes until its handler runs.
    outgoing = plan.head + plan.body;
    sent = 0;
    net::async_write(stream, net::buffer(outgoing),
                     [self = this->shared_from_this()](beast::error_code ec, size_t) {
                         if (ec) return self->Close();
                         // Only body bytes count as sent; the head is left out.
                         self->sent = self->plan.body.size();
                         self->FinishResponse();
                     });
}

// Sends at most one chunk per call and is entered again after each write or rate wait, so every
// limit is worked out afresh from sent.
template <class Stream>
void MirrorSession<Stream>::PumpFile() {
    uint64_t limit = plan.length - sent;
    if (limit == 0) return FinishResponse();
    const FaultSpec& fault = plan.fault;
    // With length 1000000 and count 300000, unthrottled chunks of 262144 and 37856 bytes go out,
    // then the connection falls silent. A count at or above the length has no effect, because the
    // finished body is noticed first.
    if (fault.kind == FaultSpec::Kind::StallAfter) {
        if (sent >= fault.count) return HoldOpen();
        limit = std::min(limit, fault.count - sent);
    } else if (fault.kind == FaultSpec::Kind::ResetAfter) {
        if (sent >= fault.count) return Reset();
        limit = std::min(limit, fault.count - sent);
    }
    size_t want = static_cast<size_t>(std::min<uint64_t>(limit, kChunkBytes));
    RateLimiter::Clock::duration wait{};
    // A trickle fault replaces the mirror's configured rate instead of adding to it.
    uint64_t rate = fault.kind == FaultSpec::Kind::Trickle ? fault.count : state.Rate();
    size_t granted = limiter.Take(rate, want, &wait);
    // Nothing may be sent yet, so it tries again after the time the limiter gave.
    if (granted == 0) {
        timer.expires_after(wait);
        timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec) return self->Close();
            self->PumpFile();
        });
        return;
    }
    // Allocated at the first file reply and reused by later ones on this connection.
    if (chunk.empty()) chunk.resize(kChunkBytes);
    long long got = context.file.Read(plan.offset + sent, chunk.data(), granted, fault);
    if (got <= 0) return Close();  // the file shrank under us: the framing cannot be kept
    // Counted before the write completes: a client that has received the bytes and asks for
    // the statistics at once must find them counted.
    state.bytes += static_cast<uint64_t>(got);
    net::async_write(stream, net::buffer(chunk.data(), static_cast<size_t>(got)),
                     [self = this->shared_from_this()](beast::error_code ec, size_t written) {
                         self->OnFileChunkWritten(ec, written);
                     });
}

template <class Stream>
void MirrorSession<Stream>::OnFileChunkWritten(beast::error_code ec, size_t written) {
    // Added before the error check, so the log includes what a failed write still got out.
    sent += written;
    if (ec) return Close();
    PumpFile();
}

template <class Stream>
void MirrorSession<Stream>::FinishResponse() {
    // Must come before the next request is read, as Remember replaces the pending entry.
    Record();
    if (plan.keepAlive) return ReadRequest();
    beast::error_code ec;
    // Ends only the sending side, so the client sees the end of the data after everything queued
    // has arrived.
    beast::get_lowest_layer(stream).socket().shutdown(net::ip::tcp::socket::shutdown_send, ec);
    HoldOpen();  // until the client closes its side
}

// Keeps the connection open without sending anything; the session ends when the peer closes.
template <class Stream>
void MirrorSession<Stream>::HoldOpen() {
    // Whatever arrives is discarded. The read is there because it fails when the peer closes,
    // which is how the session learns of it.
    stream.async_read_some(net::buffer(drain),
                           [self = this->shared_from_this()](beast::error_code ec, size_t) {
                               if (ec) return self->Close();
                               self->HoldOpen();
                           });
}

// Resets once the bytes already written have left the send queue, so the client really
// receives the promised count before the reset (an abortive close discards unsent data).
template <class Stream>
void MirrorSession<Stream>::Reset(int waitedMs) {
    auto& socket = beast::get_lowest_layer(stream).socket();
    // This local hides the log entry of the same name. If the queue cannot be queried or the time
    // limit is reached, the reset goes ahead anyway.
    int pending = 0;
    if (waitedMs < kResetDrainLimitMs && ioctl(socket.native_handle(), SIOCOUTQ, &pending) == 0 &&
        pending > 0) {
        timer.expires_after(std::chrono::milliseconds(kResetDrainStepMs));
        timer.async_wait([self = this->shared_from_this(), waitedMs](beast::error_code ec) {
            if (ec) return self->Close();
            self->Reset(waitedMs + kResetDrainStepMs);
        });
        return;
    }
    Record();
    beast::error_code ec;
    // Lingering with a zero timeout makes close send a reset instead of an orderly end.
    socket.set_option(net::socket_base::linger(true, 0), ec);
    socket.close(ec);
}

template <class Stream>
void MirrorSession<Stream>::Close() {
    // Repeated calls are harmless: the entry is written once, and errors from closing again are
    // ignored.
    Record();
    beast::error_code ec;
    beast::get_lowest_layer(stream).socket().close(ec);
}

template <class Stream>
void MirrorSession<Stream>::Remember(const http::request<http::string_body>& request) {
    if (!context.requestLog.Enabled()) return;
    // Copies everything it needs, since the parser that owns the request is replaced by the next
    // read.
    pending.emplace();
    pending->mirror = mirrorIndex;
    pending->method = std::string(request.method_string());
    pending->target = std::string(request.target());
    for (const auto& field : request) {
        pending->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    auto range = request.find(http::field::range);
    if (range != request.end()) pending->range = std::string(range->value());
    auto agent = request.find(http::field::user_agent);
    if (agent != request.end()) pending->userAgent = std::string(agent->value());
}

template <class Stream>
void MirrorSession<Stream>::Record() {
    if (!pending) return;
    // The status of the head that was planned ("HTTP/1.1 206 ..."); none when no answer began.
    if (replying && plan.head.size() > 12) {
        // Skips the nine characters of "HTTP/1.1 ", and atoi stops at the blank after the code.
        // The length test makes sure all three digits are there.
        pending->status = std::atoi(plan.head.c_str() + 9);
    }
    pending->bytes = sent;
    context.requestLog.Write(*pending);
    // Clearing the entry is what keeps later calls from Close or the destructor from logging it
    // twice.
    pending.reset();
}

// The member bodies are defined in this file, so the two stream types used by the listener are
// instantiated here for it to link against.
template class MirrorSession<PlainStream>;
template class MirrorSession<TlsStream>;

}  // namespace mirrorserver
