// Throughput and rate-limit accuracy of tools/mirror-server on loopback:
//   build/bench/bench_mirrorserver
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

// 64 MiB, large enough that the rate-limited runs below reach their time limit before the end of
// the file.
constexpr size_t kFileSize = 64 * 1048576;

// Counts the received bytes and discards them. Returning the full amount tells libcurl that the
// data was consumed; a smaller count would abort the transfer.
size_t Count(char*, size_t size, size_t count, void* user) {
    *static_cast<uint64_t*>(user) += size * count;
    return size * count;
}

// Downloads `range` from `url` (or until `seconds` pass); returns the bytes received.
uint64_t Transfer(const std::string& url, const std::string& range, double seconds,
                  const std::string& caFile = "") {
    uint64_t bytes = 0;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, since transfers run on several threads at
    // once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Count);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    // The limit covers the whole transfer, connecting included: 3.0 seconds become 3000 ms. With 0
    // the option is not set and the file is read to its end.
    if (seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(seconds * 1000));
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    // A timed run normally ends here with a timeout result; the bytes counted up to then are the
    // measurement.
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return bytes;
}

// The steady clock does not jump when the system time is changed, so differences between two calls
// are true durations.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs one transfer per URL in parallel; returns total bytes and prints MB/s.
void Parallel(const char* label, const std::vector<std::string>& urls, double seconds,
              const std::string& caFile = "") {
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<uint64_t> bytes(urls.size());
    std::vector<std::thread> threads;
    double start = Now();
    for (size_t i = 0; i < urls.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; everything captured
        // by reference outlives the threads, which are joined below.
        threads.emplace_back([&, i] { bytes[i] = Transfer(urls[i], "", seconds, caFile); });
    }
    for (auto& t : threads) t.join();
    double elapsed = Now() - start;
    uint64_t total = 0;
    for (auto b : bytes) total += b;
    // MB means a million bytes here, so four files of 64 MiB show as 268 MB.
    std::printf("%-44s %8.1f MB/s  (%zu connections, %.0f MB in %.2f s)\n", label,
                total / elapsed / 1e6, urls.size(), total / 1e6, elapsed);
}

}  // namespace

int main() {
    // Must come before the threads start; otherwise the first curl_easy_init calls would do this
    // setup themselves, possibly several at once.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TempDir dir;
    std::string file = dir / "setup.exe";
    WriteFile(file, std::string(kFileSize, 'x'));

    {
        // Each block has its own server object, destroyed at the block's end, so one setup is gone
        // before the next is measured.
        MirrorServer server(file, {MirrorServer::Mirror{}});
        Parallel("unlimited, one mirror, 4 connections x 64 MiB",
                 std::vector<std::string>(4, server.Urls()[0]), 0);
    }
    {
        std::vector<MirrorServer::Mirror> mirrors;
        for (int i = 0; i < 10; ++i) {
            MirrorServer::Mirror m;
            // The last number of the loopback address runs from 1 to 10, which gives each mirror
            // an address of its own.
            m.addr = "127.0.0." + std::to_string(i + 1);
            mirrors.push_back(m);
        }
        MirrorServer server(file, mirrors);
        std::vector<std::string> urls;
        // Inserts each address twice, for two connections to the same mirror.
        for (const auto& u : server.Urls()) urls.insert(urls.end(), 2, u);
        Parallel("unlimited, 10 mirrors x 2 links", urls, 0);
    }
    {
        MirrorServer::Mirror tls;
        tls.tls = true;
        MirrorServer server(file, {tls});
        // The CA file lets curl verify the test server's certificate.
        Parallel("HTTPS, 1 connection, 64 MiB", {server.Urls()[0]}, 0, GetTestTls().caFile);
    }
    {
        // A fast mirror and one at 1/8 of its speed, side by side for 3 s.
        MirrorServer::Mirror fast, slow;
        fast.rate = 4 * 1048576;
        // 4 MiB/s divided by 8 is 512 KiB/s, the figure printed below.
        slow.rate = fast.rate / 8;
        MirrorServer server(file, {fast, slow});
        uint64_t fastBytes = 0, slowBytes = 0;
        // At the full rate the fast mirror sends about 12 MiB in this time, far less than the 64
        // MiB file, so the clock ends both transfers.
        const double seconds = 3.0;
        std::thread a([&] { fastBytes = Transfer(server.Urls()[0], "", seconds); });
        std::thread b([&] { slowBytes = Transfer(server.Urls()[1], "", seconds); });
        a.join();
        b.join();
        std::printf("rate 4 MiB/s: %.3f MiB/s measured (%.1f%% of the limit)\n",
                    fastBytes / seconds / 1048576, 100.0 * fastBytes / seconds / fast.rate);
        // The ratio is printed as 0 when the slow mirror delivered nothing, which avoids a
        // division by zero.
        std::printf("rate 512 KiB/s: %.3f MiB/s measured (%.1f%% of the limit), ratio 1/%.2f\n",
                    slowBytes / seconds / 1048576, 100.0 * slowBytes / seconds / slow.rate,
                    slowBytes ? static_cast<double>(fastBytes) / slowBytes : 0.0);
    }
    {
        // Many slow connections at once: each must still get its own rate.
        MirrorServer::Mirror limited;
        limited.rate = 256 * 1024;
        MirrorServer server(file, {limited});
        const int connections = 100;
        const double seconds = 3.0;
        std::vector<uint64_t> bytes(connections);
        std::vector<std::thread> threads;
        for (int i = 0; i < connections; ++i) {
            threads.emplace_back([&, i] { bytes[i] = Transfer(server.Urls()[0], "", seconds); });
        }
        for (auto& t : threads) t.join();
        // The minimum starts at the largest value so that the first connection replaces it.
        uint64_t low = UINT64_MAX, high = 0, total = 0;
        for (auto b : bytes) {
            low = std::min(low, b);
            high = std::max(high, b);
            total += b;
        }
        // At the exact limit one connection receives 256 x 3 = 768 KiB. The spread shows whether
        // some connections starve, which the mean alone would hide.
        std::printf(
            "100 connections at 256 KiB/s: per connection %.0f..%.0f KiB/s "
            "(mean %.1f%% of the limit)\n",
            low / seconds / 1024, high / seconds / 1024,
            100.0 * total / connections / seconds / limited.rate);
    }
    curl_global_cleanup();
    return 0;
}
