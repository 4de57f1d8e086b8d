/*
 * Sends ICMP echo requests over a socket and waits for the reply, behind the Windows Icmp calls.
 * IcmpCreateFile puts the socket and its kind in a heap object whose address is the handle, and
 * IcmpCloseHandle closes and frees it. IcmpSendEcho builds and sends a packet, then polls until
 * MatchReply accepts one from the destination or the time runs out. The sequence counter is shared
 * by all handles, which helps tell concurrent requests apart.
 */
#include "platform/win32.h"

#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct IcmpEndpoint {
    int socket = -1;
    // A raw socket sees IP headers and every echo reply on the host; a datagram socket
    // sees only its own replies, with the identifier chosen by the kernel.
    bool raw = false;
};

std::atomic<uint16_t> sequenceCounter{0};

// The Internet checksum: big-endian 16-bit words are added, carries are folded back in and the
// result is inverted. The checksum field must be zero on entry. Words 0800, 0000, 1234 and 0001
// add up to 1A35 and give E5CA.
uint16_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The monotonic clock keeps changes of the system time out of timeouts and round-trip times.
uint64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// Finds an echo reply in a received packet; the payload starts after the ICMP header.
const uint8_t* MatchReply(const IcmpEndpoint& endpoint, const uint8_t* packet, ssize_t size,
                          uint16_t identifier, uint16_t sequence, size_t* payloadSize) {
    size_t offset = 0;
    if (endpoint.raw) {
        if (size < 20) return nullptr;
        // The low four bits hold the IP header length in 32-bit words, so a first byte of 0x45
        // means 5 * 4 = 20 bytes to skip.
        offset = static_cast<size_t>(packet[0] & 0x0f) * 4;
    }
    if (static_cast<size_t>(size) < offset + 8) return nullptr;
    const uint8_t* icmp = packet + offset;
    if (icmp[0] != ICMP_ECHOREPLY) return nullptr;
    uint16_t id = static_cast<uint16_t>(icmp[4] << 8 | icmp[5]);
    uint16_t seq = static_cast<uint16_t>(icmp[6] << 8 | icmp[7]);
    // The identifier is compared on raw sockets only; a datagram socket's kernel-chosen one would
    // not match the process id.
    if (seq != sequence || (endpoint.raw && id != identifier)) return nullptr;
    *payloadSize = static_cast<size_t>(size) - offset - 8;
    return icmp + 8;
}

}  // namespace

HANDLE WINAPI IcmpCreateFile() {
    // Raw sockets usually need extra privileges, so a datagram ICMP socket is the fallback.
    int fd = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    bool raw = fd >= 0;
    if (fd < 0) fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto endpoint = new IcmpEndpoint;
    endpoint->socket = fd;
    endpoint->raw = raw;
    return endpoint;
}

BOOL WINAPI IcmpCloseHandle(HANDLE icmp) {
    if (icmp == nullptr || icmp == INVALID_HANDLE_VALUE) return FALSE;
    auto endpoint = static_cast<IcmpEndpoint*>(icmp);
    close(endpoint->socket);
    delete endpoint;
    return TRUE;
}

DWORD WINAPI IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                          PIP_OPTION_INFORMATION, LPVOID replyBuffer, DWORD replySize,
                          DWORD timeout) {
    // The reply buffer must hold the structure, a payload as long as the request and 8 more bytes;
    // the copy below relies on this.
    if (icmp == nullptr || icmp == INVALID_HANDLE_VALUE || replyBuffer == nullptr ||
        replySize < sizeof(ICMP_ECHO_REPLY) + requestSize + 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& endpoint = *static_cast<IcmpEndpoint*>(icmp);
    uint16_t identifier = static_cast<uint16_t>(getpid());
    uint16_t sequence = ++sequenceCounter;

    // Starts zeroed, which leaves the checksum field at zero for Checksum and gives a zero payload
    // when requestData is null.
    std::vector<uint8_t> request(8 + requestSize, 0);
    request[0] = ICMP_ECHO;
    request[4] = static_cast<uint8_t>(identifier >> 8);
    request[5] = static_cast<uint8_t>(identifier);
    request[6] = static_cast<uint8_t>(sequence >> 8);
    request[7] = static_cast<uint8_t>(sequence);
    if (requestSize > 0 && requestData != nullptr)
        std::memcpy(&request[8], requestData, requestSize);
    uint16_t sum = Checksum(request.data(), request.size());
    request[2] = static_cast<uint8_t>(sum >> 8);
    request[3] = static_cast<uint8_t>(sum);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    uint64_t sent = NowMs();
    if (sendto(endpoint.socket, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof(to)) < 0) {
        SetLastError(IP_GENERAL_FAILURE);
        return 0;
    }
    uint8_t packet[1500];
    for (;;) {
        // The remaining time is worked out again on each pass, so unrelated packets and
        // interrupted waits do not extend it: with a timeout of 1000 and 300 gone, poll waits at
        // most 700. A timeout of 0 sends the request but reads no reply.
        uint64_t elapsed = NowMs() - sent;
        if (elapsed >= timeout) break;
        pollfd wait{endpoint.socket, POLLIN, 0};
        int ready = poll(&wait, 1, static_cast<int>(timeout - elapsed));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        sockaddr_in from{};
        socklen_t fromSize = sizeof(from);
        ssize_t n = recvfrom(endpoint.socket, packet, sizeof(packet), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0 || from.sin_addr.s_addr != destination) continue;
        size_t payloadSize = 0;
        const uint8_t* payload =
            MatchReply(endpoint, packet, n, identifier, sequence, &payloadSize);
        if (payload == nullptr) continue;
        auto reply = static_cast<PICMP_ECHO_REPLY>(replyBuffer);
        std::memset(reply, 0, sizeof(*reply));
        reply->Address = destination;
        reply->Status = IP_SUCCESS;
        reply->RoundTripTime = static_cast<ULONG>(NowMs() - sent);
        // Copies no more than was sent, which keeps an oversized reply within the space checked at
        // the start.
        size_t copy = payloadSize < requestSize ? payloadSize : requestSize;
        reply->DataSize = static_cast<USHORT>(copy);
        // The payload sits directly behind the structure in the caller's buffer, so Data is valid
        // only as long as that buffer.
        reply->Data = reinterpret_cast<uint8_t*>(reply + 1);
        std::memcpy(reply->Data, payload, copy);
        return 1;
    }
    SetLastError(IP_REQ_TIMED_OUT);
    return 0;
}
