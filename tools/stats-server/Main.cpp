// stats-server: a loopback stand-in for the statistics API and the user-profile
// service. It stores every request it receives (see RequestStore.h for the folder's layout,
// and its "requests.jsonl" for the method, target, header fields and part headers of each)
// and answers as its mode says.
//
//   stats-server --addr 127.0.0.1 --port 0 --store DIR [--ready-file F]
//                [--mode M] [--stats-mode M] [--user-mode M] [--tls CERT:KEY]
//
// Modes: accept, res-false, 500, cscode:N, delay:MS, silent, redirect. "cscode:N" only
// changes the user-profile answer; "res-false" only the statistics answer; "redirect" answers
// 302 with a Location of "/redirected" followed by the request's target, so a client that
// follows it shows up as a second stored request.
// Control (any method): /__control/mode?route=all|stats|user&mode=M,
// /__control/user-info (the body becomes the accepted user-profile answer),
// /__control/count (number of stored requests).
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "RequestStore.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The number after the colon: the code to answer for "cscode", milliseconds for "delay", and 0 for
// every other kind.
struct Mode {
    std::string kind = "accept";
    long value = 0;
};

// Splits at the first colon; without one, the whole text is the kind. "delay:250" gives delay and
// 250. On failure the caller's mode is left unchanged, since it is assigned only after all checks.
bool ParseMode(const std::string& text, Mode& mode) {
    size_t colon = text.find(':');
    std::string kind = text.substr(0, colon);
    if (kind != "accept" && kind != "res-false" && kind != "500" && kind != "cscode" &&
        kind != "delay" && kind != "silent" && kind != "redirect")
        return false;
    bool needsValue = kind == "cscode" || kind == "delay";
    // The colon must be there exactly when the kind takes a value, so both "delay" and "accept:1"
    // are refused.
    if (needsValue != (colon != std::string::npos)) return false;
    mode.kind = kind;
    mode.value = needsValue ? std::strtol(text.c_str() + colon + 1, nullptr, 10) : 0;
    return true;
}

// What all connection threads share. The lock covers the two modes and the user answer, and the
// getters return copies so that no caller holds it while sleeping or writing to a socket. The
// store is reached directly, outside this lock.
class ServerState {
public:
    explicit ServerState(const std::string& folder) : store(folder) {}

    Mode GetMode(const std::string& route) {
        std::lock_guard<std::mutex> guard(lock);
        return route == "user" ? userMode : statsMode;
    }
    void SetMode(const std::string& route, const Mode& mode) {
        std::lock_guard<std::mutex> guard(lock);
        // Two exclusions instead of three cases: "user" and "stats" each change one mode, while
        // "all", or any other name, passes both tests and changes both.
        if (route != "user") statsMode = mode;
        if (route != "stats") userMode = mode;
    }
    std::string UserAnswer() {
        std::lock_guard<std::mutex> guard(lock);
        return userAnswer;
    }
    void SetUserAnswer(const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        userAnswer = text;
    }

    RequestStore store;

private:
    std::mutex lock;
    Mode statsMode;
    Mode userMode;
    std::string userAnswer =
        "{\"cscode\":0,\"data\":{\"api_version\":1,\"user_info\":{\"token_id\":"
        "\"stats-server-token\",\"account\":\"loopback\"}}}";
};

// Cuts the text after the first '?' at each '&', then each piece at its first '='.
// "?route=user&mode=delay:250" gives route = user and mode = delay:250. Pieces without '=' are
// skipped, the last of several equal names wins, and percent escapes are not decoded.
std::map<std::string, std::string> QueryOf(const std::string& target) {
    std::map<std::string, std::string> query;
    size_t mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::string rest = target.substr(mark + 1);
    size_t at = 0;
    // Equality is allowed because a query ending in '&' leaves an empty last piece at rest.size(),
    // which substr accepts.
    while (at <= rest.size()) {
        size_t end = rest.find('&', at);
        std::string pair = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) query[pair.substr(0, eq)] = pair.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return query;
}

// Without a '?', find returns npos and substr then yields the whole target.
std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

Response MakeResponse(const Request& request, http::status status, const std::string& body) {
    Response response(status, request.version());
    response.set(http::field::server, "stats-server");
    if (!body.empty()) response.set(http::field::content_type, "application/json");
    // Repeats the client's wish; Serve reads it back from the response to decide whether to wait
    // for another request.
    response.keep_alive(request.keep_alive());
    response.body() = body;
    // Must follow the body, as it derives the Content-Length from it.
    response.prepare_payload();
    return response;
}

// Changes or reads the server's state while it runs. These requests bypass StoreRequest, so they
// do not alter the count they ask for.
Response HandleControl(ServerState& state, const Request& request) {
    std::string path = PathOf(std::string(request.target()));
    auto query = QueryOf(std::string(request.target()));
    if (path == "/__control/mode") {
        Mode mode;
        // A missing mode reads as an empty string, which ParseMode refuses, so the client gets 400
        // and the modes stay as they were.
        if (!ParseMode(query["mode"], mode))
            return MakeResponse(request, http::status::bad_request, "");
        std::string route = query.count("route") ? query["route"] : "all";
        state.SetMode(route, mode);
        return MakeResponse(request, http::status::ok, "{\"ok\":true}");
    }
    if (path == "/__control/user-info") {
        // Taken over as sent, without parsing; it is used whenever the user route answers
        // normally.
        state.SetUserAnswer(request.body());
        return MakeResponse(request, http::status::ok, "{\"ok\":true}");
    }
    if (path == "/__control/count")
        return MakeResponse(request, http::status::ok, std::to_string(state.store.Count()));
    return MakeResponse(request, http::status::not_found, "");
}

// Only the exact user path is "user". Every other path counts as statistics, including the
// "/redirected" ones.
std::string RouteOf(const std::string& path) {
    if (path == "/api/user/info") return "user";
    return "stats";
}

// The header fields of a raw request head, in the order they came, duplicates kept (the
// parsed request groups fields of one name together).
HeaderList FieldsOf(const std::string& head) {
    HeaderList fields;
    // Starts at the end of the request line, so that line is not taken for a field.
    size_t start = head.find("\r\n");
    while (start != std::string::npos) {
        start += 2;
        size_t end = head.find("\r\n", start);
        // Two line ends in a row mark the end of the head.
        if (end == std::string::npos || end == start) break;
        std::string line = head.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Blanks around the value are removed: "A:  b " gives "A" and "b". A field with only
            // blanks after the colon is kept with an empty value.
            size_t value = line.find_first_not_of(" \t", colon + 1);
            size_t last = line.find_last_not_of(" \t");
            fields.emplace_back(line.substr(0, colon), value == std::string::npos || last < value
                                                           ? std::string()
                                                           : line.substr(value, last - value + 1));
        }
        // Stays on the line end; the loop's += 2 then steps over it to the next line.
        start = end;
    }
    return fields;
}

// Takes the fields from the raw head and everything else from the parsed request. The body is
// split into parts only when the content type names a boundary.
void StoreRequest(ServerState& state, const Request& request, const std::string& route,
                  const std::string& head) {
    ReceivedRequest received;
    received.method = std::string(request.method_string());
    received.target = std::string(request.target());
    received.path = PathOf(received.target);
    size_t mark = received.target.find('?');
    if (mark != std::string::npos) received.query = received.target.substr(mark + 1);
    received.headers = FieldsOf(head);
    received.route = route;
    received.contentType = std::string(request[http::field::content_type]);
    received.body = request.body();
    std::string boundary = BoundaryOf(received.contentType);
    if (!boundary.empty())
        received.isMultipart = ParseMultipart(received.body, boundary, received.parts);
    state.store.Store(received);
}

// The answer for a stored request, or none (silent mode).
bool Answer(ServerState& state, const Request& request, const std::string& route,
            Response& response) {
    // One copy serves the whole answer, so a mode changed during a delay takes effect with the
    // next request.
    Mode mode = state.GetMode(route);
    if (mode.kind == "silent") return false;
    // After the wait a delayed request falls through to the normal accepting answer.
    if (mode.kind == "delay") std::this_thread::sleep_for(std::chrono::milliseconds(mode.value));
    if (mode.kind == "500") {
        response = MakeResponse(request, http::status::internal_server_error, "");
        return true;
    }
    if (mode.kind == "redirect") {
        response = MakeResponse(request, http::status::found, "");
        // "/api/user/info?x=1" is sent on to "/redirected/api/user/info?x=1". RouteOf counts that
        // path as statistics, so a client that follows is answered by the statistics mode.
        response.set(http::field::location, "/redirected" + std::string(request.target()));
        return true;
    }
    std::string body;
    if (route == "user") {
        // With cscode:7 the body is {"cscode":7}. A kind meant for the other route ends in the
        // accepting answer here.
        body = mode.kind == "cscode" ? "{\"cscode\":" + std::to_string(mode.value) + "}"
                                     : state.UserAnswer();
    } else {
        body = mode.kind == "res-false" ? "{\"result\":{\"res\":false}}"
                                        : "{\"result\":{\"res\":true}}";
    }
    response = MakeResponse(request, http::status::ok, body);
    return true;
}

// Reads and discards until the stream reports an error, which includes the peer closing. This
// keeps the connection open without an answer.
template <class Stream>
void WaitForPeerToLeave(Stream& stream) {
    char buffer[512];
    beast::error_code ec;
    while (!ec) stream.read_some(asio::buffer(buffer), ec);
}

// Reads into the buffer until it holds a whole request head, and copies that head out.
template <class Stream>
bool ReadHead(Stream& stream, beast::flat_buffer& buffer, std::string& head) {
    constexpr size_t kHeadLimit = 1024 * 1024;
    while (true) {
        std::string data = beast::buffers_to_string(buffer.data());
        // Searches everything read so far, so an end mark split between two reads is still found.
        size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Keeps the closing blank line, at which FieldsOf stops. Nothing is consumed from the
            // buffer, which may already hold part of the body.
            head = data.substr(0, end + 4);
            return true;
        }
        // Tested only while no end has been found, so the head cannot grow without bound.
        if (data.size() > kHeadLimit) return false;
        beast::error_code ec;
        size_t n = stream.read_some(buffer.prepare(4096), ec);
        // Also the normal way out when the client closes between two requests.
        if (ec) return false;
        buffer.commit(n);
    }
}

// Handles the requests of one connection in turn, for plain and TLS streams alike. It returns when
// the peer leaves, an error occurs, the connection is not to be kept alive, or silent mode has
// waited the peer out.
template <class Stream>
void Serve(ServerState& state, Stream& stream) {
    // Lives across the loop because a read can bring in bytes of the next request, which must not
    // be lost.
    beast::flat_buffer buffer;
    while (true) {
        // A parser handles a single message, so each request gets a new one.
        http::request_parser<http::string_body> parser;
        // Allows bodies up to 256 MiB; a larger one makes the read fail and ends the connection
        // without an answer.
        parser.body_limit(256u * 1024 * 1024);
        beast::error_code ec;
        // The head is kept as it came, for the order of its fields; the parser then reads it
        // again from the buffer.
        std::string head;
        if (!ReadHead(stream, buffer, head)) return;
        http::read(stream, buffer, parser, ec);
        if (ec) return;
        Request request = parser.release();
        std::string path = PathOf(std::string(request.target()));
        Response response;
        if (path.rfind("/__control/", 0) == 0) {
            response = HandleControl(state, request);
        } else {
            std::string route = RouteOf(path);
            // Stored before the answer is chosen, so requests that get an error, a delay or
            // silence are recorded too.
            StoreRequest(state, request, route, head);
            if (!Answer(state, request, route, response)) {
                // Returning at once would close the connection, and the client would see that
                // instead of a server that does not reply.
                WaitForPeerToLeave(stream);
                return;
            }
        }
        http::write(stream, response, ec);
        if (ec || !response.keep_alive()) return;
    }
}

// Runs on a thread of its own and owns the socket. A null tls means plain HTTP; otherwise the
// context belongs to main and is shared by all connections. Failures of the handshake and of
// either shutdown land in ec and merely end this connection, as the peer may already be gone.
void HandleConnection(ServerState& state, tcp::socket socket, asio::ssl::context* tls) {
    beast::error_code ec;
    if (tls == nullptr) {
        Serve(state, socket);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        return;
    }
    beast::ssl_stream<tcp::socket> stream(std::move(socket), *tls);
    stream.handshake(asio::ssl::stream_base::server, ec);
    if (ec) return;
    Serve(state, stream);
    stream.shutdown(ec);
}

void Usage() {
    std::cerr << "usage: stats-server --store DIR [--addr A] [--port P] [--ready-file F]"
                 " [--mode M] [--stats-mode M] [--user-mode M] [--tls CERT:KEY]\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string addr = "127.0.0.1", store, readyFile, tlsPair;
    // Port 0 lets the system choose a free port.
    unsigned short port = 0;
    Mode statsMode, userMode;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so a last argument standing alone is an error.
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        std::string value = argv[++i];
        bool ok = true;
        // Options apply in the order given: "--mode 500 --user-mode accept" leaves only the
        // statistics route failing, while the reverse order makes both fail.
        if (arg == "--addr")
            addr = value;
        else if (arg == "--port")
            port = static_cast<unsigned short>(std::atoi(value.c_str()));
        else if (arg == "--store")
            store = value;
        else if (arg == "--ready-file")
            readyFile = value;
        else if (arg == "--tls")
            tlsPair = value;
        else if (arg == "--mode")
            ok = ParseMode(value, statsMode) && ParseMode(value, userMode);
        else if (arg == "--stats-mode")
            ok = ParseMode(value, statsMode);
        else if (arg == "--user-mode")
            ok = ParseMode(value, userMode);
        else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
    }
    if (store.empty()) {
        Usage();
        return 2;
    }
    // Unreadable certificate files, a bad address or a port in use all throw, and end in the
    // message and exit code 1 below.
    try {
        std::unique_ptr<asio::ssl::context> tls;
        if (!tlsPair.empty()) {
            // The first colon separates the two paths, so the certificate's path cannot contain
            // one.
            size_t colon = tlsPair.find(':');
            if (colon == std::string::npos) {
                Usage();
                return 2;
            }
            tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            tls->use_certificate_chain_file(tlsPair.substr(0, colon));
            tls->use_private_key_file(tlsPair.substr(colon + 1), asio::ssl::context::pem);
        }
        ServerState state(store);
        state.SetMode("stats", statsMode);
        state.SetMode("user", userMode);
        asio::io_context io;
        tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address(addr), port));
        // Asked from the socket, since the requested port may have been 0.
        unsigned short bound = acceptor.local_endpoint().port();
        if (!readyFile.empty()) {
            // Written under another name and then renamed, so a process waiting for the ready file
            // never finds it half written. The acceptor is already listening by then, so a client
            // may connect as soon as the file appears.
            std::string temp = readyFile + ".part";
            // The temporary stream closes at the end of this statement, which puts the text on
            // disk before the rename.
            std::ofstream(temp) << bound << "\n";
            std::rename(temp.c_str(), readyFile.c_str());
        }
        std::cout << "stats-server listening on " << addr << ":" << bound << std::endl;
        while (true) {
            // A new socket for each pass, because the previous one was moved into its thread.
            tcp::socket socket(io);
            acceptor.accept(socket);
            // Connections live until their peer leaves; the process ends them at exit.
            std::thread(HandleConnection, std::ref(state), std::move(socket), tls.get()).detach();
        }
    } catch (const std::exception& e) {
        std::cerr << "stats-server: " << e.what() << "\n";
        return 1;
    }
}
