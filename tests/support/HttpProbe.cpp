/*
 * Sends HTTP requests for tests at two levels: whole transfers through libcurl, with the outcome
 * gathered in one result, and a hand-written GET over a plain IPv4 socket that is left open. With
 * the second kind a test can stop reading after a chosen number of body bytes and then ask whether
 * the connection has more data, is silent or was closed. An MD5 helper stands apart from both.
 */
#include "tests/support/HttpProbe.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace testsupport {

namespace {

// Returning fewer bytes than were given would make curl abort the transfer with a write error.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// curl passes one complete header line per call, line end included. "Content-Range: bytes 0-4/10"
// gives "bytes 0-4/10", whatever the case of the name; a later such line replaces an earlier one.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    std::string line(data, size * count);
    const std::string name = "content-range:";
    if (line.size() > name.size()) {
        std::string lower = line.substr(0, name.size());
        for (char& c : lower) c = static_cast<char>(tolower(c));
        if (lower == name) {
            std::string value = line.substr(name.size());
            size_t b = value.find_first_not_of(' ');
            size_t e = value.find_last_not_of("\r\n ");
            *static_cast<std::string*>(user) = value.substr(b, e - b + 1);
        }
    }
    return size * count;
}

}  // namespace

Fetch DoFetch(const std::string& url, const FetchOptions& options) {
    Fetch fetch;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetch.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetch.contentRange);
    if (!options.range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, options.range.c_str());
    if (options.head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (options.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The empty text gives the POST a body of length zero; without it curl would read the body
        // from standard input.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    auto start = std::chrono::steady_clock::now();
    fetch.curlCode = curl_easy_perform(curl);
    fetch.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetch.status);
    curl_off_t length = -1;
    // curl reports -1 as well when the length is unknown.
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    fetch.contentLength = length;
    curl_easy_cleanup(curl);
    return fetch;
}

// On success the caller receives the open socket and has to close it, even if the deadline passed
// or the peer closed first. When connecting or sending fails, it is closed here. The host must be
// a dotted IPv4 address followed by a port, since no name is looked up.
RawReply RawGet(const std::string& baseUrl, const std::string& path, const std::string& range,
                size_t bodyBytes) {
    RawReply reply;
    std::string hostPort = baseUrl.substr(baseUrl.find("://") + 3);
    std::string host = hostPort.substr(0, hostPort.find(':'));
    int port = std::stoi(hostPort.substr(hostPort.find(':') + 1));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return reply;
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + hostPort + "\r\n";
    if (!range.empty()) request += "Range: bytes=" + range + "\r\n";
    request += "\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t)request.size()) {
        close(fd);
        return reply;
    }
    std::string data;
    char buffer[65536];
    size_t headEnd = std::string::npos;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // The 4 is the length of the blank line's \r\n\r\n: with headEnd at 100 and 10 body bytes
        // wanted, reading stops at 114 bytes. Extra bytes from the last recv stay in the body.
        if (headEnd != std::string::npos && data.size() - headEnd - 4 >= bodyBytes) break;
        pollfd p{fd, POLLIN, 0};
        // Short polls let the deadline be checked about five times a second on a silent
        // connection.
        if (poll(&p, 1, 200) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) headEnd = data.find("\r\n\r\n");
    }
    reply.fd = fd;
    if (headEnd != std::string::npos) {
        reply.head = data.substr(0, headEnd + 4);
        reply.body = data.substr(headEnd + 4);
    }
    return reply;
}

std::string WaitSocket(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, ms);
    if (ready == 0) return "silent";
    char byte;
    // MSG_PEEK leaves the byte in the queue, so a later read misses nothing.
    ssize_t n = recv(fd, &byte, 1, MSG_PEEK);
    if (n > 0) return "data";
    if (n == 0) return "closed";
    return errno == ECONNRESET ? "reset" : "error";
}

std::string Md5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    // Two hex digits and the terminating zero.
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02X", digest[i]);
        hex += two;
    }
    return hex;
}

}  // namespace testsupport
