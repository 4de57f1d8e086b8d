// The listening socket of one mirror: accepts connections, turns away every connection while
// the mirror refuses, and hands the rest to sessions (plain or TLS).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

#include "tools/mirror-server/RequestRouter.h"
#include "tools/mirror-server/ServerOptions.h"

namespace mirrorserver {

class MirrorListener {
public:
    MirrorListener(boost::asio::io_context& io, ServerContext& context, size_t mirrorIndex,
                   const MirrorSpec& desc);
    MirrorListener(const MirrorListener&) = delete;
    MirrorListener& operator=(const MirrorListener&) = delete;

    // Binds and listens; false with a message when the address, port or certificate is unusable.
    bool Open(std::string* error);
    void Start();
    // "<scheme>://<addr>:<port>"
    std::string BaseUrl() const;

private:
    void Accept();

    boost::asio::io_context& io;
    ServerContext& context;
    size_t index;
    MirrorSpec desc;
    boost::asio::ip::tcp::acceptor acceptor;
    std::unique_ptr<boost::asio::ssl::context> tls;
};

}  // namespace mirrorserver
