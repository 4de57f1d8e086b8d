// One client connection of one mirror: reads requests (keep-alive), asks the router what to
// answer and carries the plan out, streaming file bytes through the rate limiter and applying
// the streaming faults (stall, reset). All handlers of a session run on its own strand.
#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "tools/mirror-server/RateLimiter.h"
#include "tools/mirror-server/RequestRouter.h"

namespace mirrorserver {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

template <class Stream>
class MirrorSession : public std::enable_shared_from_this<MirrorSession<Stream>> {
public:
    MirrorSession(Stream stream, ServerContext& context, size_t mirrorIndex);
    MirrorSession(const MirrorSession&) = delete;
    MirrorSession& operator=(const MirrorSession&) = delete;
    ~MirrorSession();

    void Start();

private:
    void ReadRequest();
    void OnRequest(boost::beast::error_code ec);
    void Answer();
    void WriteSmall();
    void PumpFile();
    void OnFileChunkWritten(boost::beast::error_code ec, size_t written);
    void FinishResponse();
    void HoldOpen();
    void Reset(int waitedMs = 0);
    void Close();
    // Notes the request for the log; Record writes it once its answer has ended.
    void Remember(const boost::beast::http::request<boost::beast::http::string_body>& request);
    void Record();

    Stream stream;
    ServerContext& context;
    size_t mirrorIndex;
    MirrorState& state;
    RequestRouter router;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    ResponsePlan plan;
    std::string outgoing;
    std::vector<char> chunk;
    uint64_t sent = 0;
    std::optional<LoggedRequest> pending;
    bool replying = false;  // the answer to the current request has begun
    RateLimiter limiter;
    boost::asio::steady_timer timer;
    char drain[512];
};

extern template class MirrorSession<PlainStream>;
extern template class MirrorSession<TlsStream>;

}  // namespace mirrorserver
