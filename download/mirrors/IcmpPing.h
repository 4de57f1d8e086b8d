// The ICMP echo test of a mirror's host.
#pragma once

#include <atomic>
#include <string>

class ProbeLog;

class IcmpPing {
public:
    static constexpr unsigned kTimeoutMs = 2000;
    // Data after the 8-byte ICMP header: 44-byte echo requests.
    static constexpr unsigned short kRequestSize = 36;

    // Answered or not, with the echo time in *pingMs. Before Windows 10, and when no
    // ICMP endpoint can be opened, the ping is skipped: answered with 0 ms. Log lines go
    // to log when given; a raised cancel flag skips the second attempt.
    static bool CheckPing(const std::string& url, int* pingMs, ProbeLog* log = nullptr,
                          const std::atomic<bool>* cancel = nullptr);

private:
    static bool IsWindows10OrLater();
    static bool Echo(void* icmp, unsigned long address, int* pingMs);
    static bool ResolveFirstAddress(const std::string& host, unsigned long* address);
};
