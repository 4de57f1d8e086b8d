/*
 * Owns one mirror's listening socket and starts a session for each connection it accepts. Open has
 * to succeed before BaseUrl or Start is used, because it binds the port and loads the certificate.
 * From then on Accept keeps one accept pending and renews it from its own handler. Each session
 * owns itself through a shared pointer, so the listener keeps no list of them.
 */
#include "tools/mirror-server/MirrorListener.h"

#include <boost/asio/strand.hpp>

#include "tools/mirror-server/MirrorSession.h"

namespace mirrorserver {

namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

MirrorListener::MirrorListener(net::io_context& io, ServerContext& context, size_t mirrorIndex,
                               const MirrorSpec& desc)
    : io(io), context(context), index(mirrorIndex), desc(desc), acceptor(io) {}

bool MirrorListener::Open(std::string* error) {
    boost::system::error_code ec;
    // A plain mirror leaves tls null, and Accept chooses the session type by that. The certificate
    // is loaded before the port is bound, so a bad one fails without listening.
    if (desc.Tls()) {
        tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
        tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                         net::ssl::context::no_sslv3);
        tls->use_certificate_chain_file(desc.certFile, ec);
        if (!ec) tls->use_private_key_file(desc.keyFile, net::ssl::context::pem, ec);
        if (ec) {
            *error = "TLS certificate or key: " + ec.message();
            return false;
        }
    }
    // Each step runs only if the ones before it worked, so ec still holds the first failure when
    // the message is built.
    tcp::endpoint endpoint(net::ip::make_address_v4(desc.addr, ec), desc.port);
    if (!ec) acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind its port while old connections linger in TIME_WAIT.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        *error =
            "cannot listen on " + desc.addr + ":" + std::to_string(desc.port) + ": " + ec.message();
        return false;
    }
    return true;
}

std::string MirrorListener::BaseUrl() const {
    boost::system::error_code ec;
    // The port is asked from the socket, so a configured port of 0 shows up as the one the system
    // chose.
    auto endpoint = acceptor.local_endpoint(ec);
    return std::string(desc.Tls() ? "https" : "http") + "://" + desc.addr + ":" +
           std::to_string(endpoint.port());
}

void MirrorListener::Start() { Accept(); }

void MirrorListener::Accept() {
    // Each connection gets its own strand, so its handlers do not overlap even when several
    // threads run the io_context. The handler holds a bare this, so the listener must outlive the
    // pending accept.
    acceptor.async_accept(
        net::make_strand(io), [this](boost::system::error_code ec, tcp::socket socket) {
            // The accept was cancelled, so the loop ends. After other errors it goes on accepting.
            if (ec == net::error::operation_aborted) return;
            if (!ec) {
                // Looked up for each connection, so a changed fault applies from the next one. The
                // refused connection still counts as a request.
                if (context.mirrors[index]->Settings().fault.kind == FaultSpec::Kind::Refuse) {
                    context.mirrors[index]->requests++;
                    boost::system::error_code ignored;
                    socket.close(ignored);
                } else {
                    // Small writes go out at once instead of waiting for earlier data to be
                    // acknowledged.
                    socket.set_option(tcp::no_delay(true), ec);
                    if (tls) {
                        std::make_shared<MirrorSession<TlsStream>>(
                            TlsStream(std::move(socket), *tls), context, index)
                            ->Start();
                    } else {
                        std::make_shared<MirrorSession<PlainStream>>(PlainStream(std::move(socket)),
                                                                     context, index)
                            ->Start();
                    }
                }
            }
            Accept();
        });
}

}  // namespace mirrorserver
