// The settings every libcurl transfer of the system takes from this one place, so that no
// transfer can differ by accident: http and https only, for the request and for the
// redirects it follows (at most five, and once a request went over https, never plain http
// again); peers and host names verified against the process's one trust store; no signals.
// Response bodies kept in memory are capped.
#pragma once

#include <cstddef>
#include <string>

enum class Redirects { kRefuse, kFollow };

// A response body kept in memory; the transfer fails when it would grow beyond limit.
struct CappedBody {
    explicit CappedBody(size_t limit) : limit(limit) {}
    std::string text;
    size_t limit;
};

class TransferPolicy {
public:
    static constexpr long kMaxRedirects = 5;
    static constexpr size_t kMaxBodyInMemory = 1048576;

    // libcurl's process-wide initialisation, once, before the first transfer handle is made.
    static void InitProcess();
    // Sets the policy on a new easy handle (void* keeps curl out of this header) for url;
    // false when this libcurl refuses part of it: the handle must not be used then.
    static bool Apply(void* curlHandle, const std::string& url, Redirects redirects);
    // A libcurl write callback collecting into the CappedBody given as its user pointer.
    static size_t CollectCapped(char* data, size_t size, size_t count, void* body);
};
