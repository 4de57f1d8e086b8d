// stats-server: a loopback stand-in for the statistics API and the user-profile
// service. It stores every request it receives and answers as its mode says.
//
//   stats-server --addr 127.0.0.1 --port 0 --store DIR [--ready-file F]
//                [--mode M] [--stats-mode M] [--user-mode M] [--tls CERT:KEY]
//
// Modes: accept, res-false, 500, cscode:N, delay:MS, silent. "cscode:N" only changes
// the user-profile answer; "res-false" only the statistics answer.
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

struct Mode {
    std::string kind = "accept";
    long value = 0;
};

bool ParseMode(const std::string& text, Mode& mode) {
    size_t colon = text.find(':');
    std::string kind = text.substr(0, colon);
    if (kind != "accept" && kind != "res-false" && kind != "500" && kind != "cscode" &&
        kind != "delay" && kind != "silent")
        return false;
    bool needsValue = kind == "cscode" || kind == "delay";
    if (needsValue != (colon != std::string::npos)) return false;
    mode.kind = kind;
    mode.value = needsValue ? std::strtol(text.c_str() + colon + 1, nullptr, 10) : 0;
    return true;
}

class ServerState {
public:
    explicit ServerState(const std::string& folder) : store(folder) {}

    Mode GetMode(const std::string& route) {
        std::lock_guard<std::mutex> guard(lock);
        return route == "user" ? userMode : statsMode;
    }
    void SetMode(const std::string& route, const Mode& mode) {
        std::lock_guard<std::mutex> guard(lock);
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

std::map<std::string, std::string> QueryOf(const std::string& target) {
    std::map<std::string, std::string> query;
    size_t mark = target.find('?');
    if (mark == std::string::npos) return query;
    std::string rest = target.substr(mark + 1);
    size_t at = 0;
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

std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

Response MakeResponse(const Request& request, http::status status, const std::string& body) {
    Response response(status, request.version());
    response.set(http::field::server, "stats-server");
    if (!body.empty()) response.set(http::field::content_type, "application/json");
    response.keep_alive(request.keep_alive());
    response.body() = body;
    response.prepare_payload();
    return response;
}

Response HandleControl(ServerState& state, const Request& request) {
    std::string path = PathOf(std::string(request.target()));
    auto query = QueryOf(std::string(request.target()));
    if (path == "/__control/mode") {
        Mode mode;
        if (!ParseMode(query["mode"], mode))
            return MakeResponse(request, http::status::bad_request, "");
        std::string route = query.count("route") ? query["route"] : "all";
        state.SetMode(route, mode);
        return MakeResponse(request, http::status::ok, "{\"ok\":true}");
    }
    if (path == "/__control/user-info") {
        state.SetUserAnswer(request.body());
        return MakeResponse(request, http::status::ok, "{\"ok\":true}");
    }
    if (path == "/__control/count")
        return MakeResponse(request, http::status::ok, std::to_string(state.store.Count()));
    return MakeResponse(request, http::status::not_found, "");
}

std::string RouteOf(const std::string& path) {
    if (path == "/api/user/info") return "user";
    return "stats";
}

void StoreRequest(ServerState& state, const Request& request, const std::string& route) {
    ReceivedRequest received;
    received.method = std::string(request.method_string());
    received.target = std::string(request.target());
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
    Mode mode = state.GetMode(route);
    if (mode.kind == "silent") return false;
    if (mode.kind == "delay") std::this_thread::sleep_for(std::chrono::milliseconds(mode.value));
    if (mode.kind == "500") {
        response = MakeResponse(request, http::status::internal_server_error, "");
        return true;
    }
    std::string body;
    if (route == "user") {
        body = mode.kind == "cscode" ? "{\"cscode\":" + std::to_string(mode.value) + "}"
                                     : state.UserAnswer();
    } else {
        body = mode.kind == "res-false" ? "{\"result\":{\"res\":false}}"
                                        : "{\"result\":{\"res\":true}}";
    }
    response = MakeResponse(request, http::status::ok, body);
    return true;
}

template <class Stream>
void WaitForPeerToLeave(Stream& stream) {
    char buffer[512];
    beast::error_code ec;
    while (!ec) stream.read_some(asio::buffer(buffer), ec);
}

template <class Stream>
void Serve(ServerState& state, Stream& stream) {
    beast::flat_buffer buffer;
    while (true) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(256u * 1024 * 1024);
        beast::error_code ec;
        http::read(stream, buffer, parser, ec);
        if (ec) return;
        Request request = parser.release();
        std::string path = PathOf(std::string(request.target()));
        Response response;
        if (path.rfind("/__control/", 0) == 0) {
            response = HandleControl(state, request);
        } else {
            std::string route = RouteOf(path);
            StoreRequest(state, request, route);
            if (!Answer(state, request, route, response)) {
                WaitForPeerToLeave(stream);
                return;
            }
        }
        http::write(stream, response, ec);
        if (ec || !response.keep_alive()) return;
    }
}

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
    unsigned short port = 0;
    Mode statsMode, userMode;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        std::string value = argv[++i];
        bool ok = true;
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
    try {
        std::unique_ptr<asio::ssl::context> tls;
        if (!tlsPair.empty()) {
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
        unsigned short bound = acceptor.local_endpoint().port();
        if (!readyFile.empty()) {
            std::string temp = readyFile + ".part";
            std::ofstream(temp) << bound << "\n";
            std::rename(temp.c_str(), readyFile.c_str());
        }
        std::cout << "stats-server listening on " << addr << ":" << bound << std::endl;
        while (true) {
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
