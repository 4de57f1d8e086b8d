// A TCP listener on a loopback address that accepts every connection and never sends or
// reads a byte: a peer that is there and never answers.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace faulttest {

class SilentListener {
public:
    explicit SilentListener(const std::string& addr) {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, addr.c_str(), &at.sin_addr);
        socklen_t size = sizeof(at);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
            listen(fd, 64) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
            ADD_FAILURE() << "cannot listen on " << addr;
            return;
        }
        base = "http://" + addr + ":" + std::to_string(ntohs(at.sin_port));
        worker = std::thread([this] { AcceptLoop(); });
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    ~SilentListener() {
        stop = true;
        if (worker.joinable()) worker.join();
        for (int held : connections) close(held);
        if (fd >= 0) close(fd);
    }

    const std::string& BaseUrl() const { return base; }
    int Accepted() const { return accepted; }

private:
    void AcceptLoop() {
        while (!stop) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0) continue;
            int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) continue;
            connections.push_back(peer);
            ++accepted;
        }
    }

    int fd = -1;
    std::string base;
    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    std::vector<int> connections;  // only the accepting thread touches it until it ends
    std::thread worker;
};

}  // namespace faulttest
