/*
 * Tests whether a mirror's host answers an ICMP echo and how fast. CheckPing takes the host from
 * the URL, first tries it as a numeric IPv4 address, then through a name lookup, and reports the
 * round-trip time of the attempt that was answered. Where the test itself cannot be run it passes
 * the mirror, so that only a real lack of answer counts against it.
 */
#include "download/mirrors/IcmpPing.h"

#include "download/mirrors/MirrorUrl.h"
#include "download/mirrors/ProbeLog.h"
#include "platform/win32.h"

#include <cstring>
#include <vector>

namespace {

typedef void(WINAPI* NtVersionNumbers)(DWORD*, DWORD*, DWORD*);

// Holds Winsock for the life of one ping.
class WinsockSession {
public:
    WinsockSession() { started = WSAStartup(MAKEWORD(1, 1), &data) == 0; }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    ~WinsockSession() {
        // Only a successful WSAStartup may be paired with a WSACleanup.
        if (started) WSACleanup();
    }

private:
    WSADATA data;
    bool started = false;
};

}  // namespace

bool IcmpPing::IsWindows10OrLater() {
    // The compatibility layer's version answer stops at 6.2; the kernel's own does not.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto query = ntdll ? reinterpret_cast<NtVersionNumbers>(reinterpret_cast<void*>(
                             GetProcAddress(ntdll, "RtlGetNtVersionNumbers")))
                       : nullptr;
    // Without the export the version is unknown and counts as older, so CheckPing skips the ping.
    if (query == nullptr) return false;
    DWORD major = 0, minor = 0, build = 0;
    query(&major, &minor, &build);
    return major >= 10;
}

bool IcmpPing::Echo(void* icmp, unsigned long address, int* pingMs) {
    char request[kRequestSize] = {};
    // IcmpSendEcho writes the reply structure, the echoed data and possibly 8 bytes of ICMP error
    // into this buffer; the last 64 bytes are spare.
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + kRequestSize + 8 + 64);
    DWORD count = IcmpSendEcho(icmp, static_cast<IPAddr>(address), request, kRequestSize, nullptr,
                               reply.data(), static_cast<DWORD>(reply.size()), kTimeoutMs);
    if (count == 0) return false;
    auto echo = reinterpret_cast<PICMP_ECHO_REPLY>(reply.data());
    // A reply can also be an error report, such as an unreachable host, so receiving one is not
    // yet an answer.
    if (echo->Status != IP_SUCCESS) return false;
    *pingMs = static_cast<int>(echo->RoundTripTime);
    return true;
}

bool IcmpPing::ResolveFirstAddress(const std::string& host, unsigned long* address) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // IPv4 only, since IcmpSendEcho takes no other kind of address.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool ok = found->ai_addr != nullptr && found->ai_family == AF_INET;
    if (ok) *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    // The address has been copied out by now; the list must be freed whether or not it was usable.
    freeaddrinfo(found);
    return ok;
}

bool IcmpPing::CheckPing(const std::string& url, int* pingMs, ProbeLog* log,
                         const std::atomic<bool>* cancel) {
    *pingMs = 0;
    if (!IsWindows10OrLater()) return true;
    // Neither inet_addr nor getaddrinfo accepts a port in the host: "host:8080" has to become
    // "host".
    std::string host = HostWithoutPort(ExtractHost(url));
    if (host.empty()) return false;

    WinsockSession winsock;
    HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) {
        // Without an endpoint the ping says nothing about the mirror.
        ProbeLog::WriteTo(log, "WSASocket() failed: %d\n", static_cast<int>(GetLastError()));
        return true;
    }
    bool answered = false;
    // A host name gives INADDR_NONE, which skips the first echo and leaves the work to the lookup
    // below.
    unsigned long address = inet_addr(host.c_str());
    if (address != INADDR_NONE) answered = Echo(icmp, address, pingMs);
    bool cancelled = cancel != nullptr && cancel->load();
    // A numeric address that did not answer comes here too and gets a second echo, so a silent
    // host can take two timeouts of 2000 ms, plus the lookup. The cancel flag is read between the
    // attempts and does not interrupt an echo under way.
    if (!answered && !cancelled && ResolveFirstAddress(host, &address))
        answered = Echo(icmp, address, pingMs);
    IcmpCloseHandle(icmp);
    return answered;
}
