// Mirror probing benchmark: ten loopback mirrors, each taking 1.5 s to answer its probes
// (HEAD and /flag.php, 750 ms each; ranges are served at once). Prints the time from the
// start of a download to the first byte written, and to the verified end. Asserts nothing.
//   bench_probe [--runs N] [--trace]   (--trace prints every log line with its time)
#include "app/ILog.h"
#include "download/DownloaderCurl.h"
#include "tests/download/DownloadFixture.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMirrors = 10;
constexpr int kProbeDelayMs = 750;  // per request: HEAD, then /flag.php
constexpr double kTargetSeconds = 2.0;

Clock::time_point traceStart = Clock::now();

int TraceLine(const char* text) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - traceStart).count();
    fprintf(stderr, "%8.1f ms  %s", ms, text);
    return 0;
}

struct Timing {
    double firstByte = -1;
    double end = -1;
    int endCode = 0;
};

// Times one download from StartFromText to its first progress notification and its end.
Timing RunOnce(const std::string& manifest, const std::string& output) {
    std::mutex lock;
    std::condition_variable ended;
    Timing timing;
    Clock::time_point start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    DownloaderCurl downloader;
    downloader.SetCallback([&](int code, int, int) {
        std::lock_guard<std::mutex> guard(lock);
        if (code == 3 && timing.firstByte < 0) timing.firstByte = seconds();
        if ((code == 4 || code == 5) && timing.endCode == 0) {
            timing.end = seconds();
            timing.endCode = code;
            ended.notify_all();
        }
        return 0;
    });
    start = traceStart = Clock::now();
    downloader.StartFromText(manifest.c_str(), static_cast<int>(manifest.size()), output.c_str());
    std::unique_lock<std::mutex> guard(lock);
    ended.wait_for(guard, std::chrono::seconds(120), [&] { return timing.endCode != 0; });
    guard.unlock();
    downloader.Stop();
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, atoi(argv[++i]));
        if (arg == "--trace") GetLog()->SetSink(&TraceLine);
    }
    testsupport::TempDir dir;
    std::string content = dltest::MakeContent(4 * 1048576 + 77);
    testsupport::WriteFile(dir / "setup.exe", content);

    std::vector<MirrorServer::Mirror> mirrors;
    for (int i = 0; i < kMirrors; ++i) {
        MirrorServer::Mirror mirror;
        mirror.addr = "127.0.0." + std::to_string(i + 2);
        mirror.probeDelayMs = kProbeDelayMs;
        mirrors.push_back(mirror);
    }
    MirrorServer server(dir / "setup.exe", mirrors);
    std::string manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));

    printf("%d mirrors, probes answered after %d ms each (HEAD + /flag.php = %d ms per mirror)\n",
           kMirrors, kProbeDelayMs, 2 * kProbeDelayMs);
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        // A verified file from the run before would end the download at once.
        std::remove((dir / "out.exe").c_str());
        Timing timing = RunOnce(manifest, dir / "out.exe");
        printf("run %d: first byte written after %.2f s, download ended (%s) after %.2f s\n",
               run + 1, timing.firstByte, timing.endCode == 5 ? "finished" : "failed", timing.end);
        fflush(stdout);
        if (timing.firstByte >= 0) best = std::min(best, timing.firstByte);
    }
    printf("time to first byte: best %.2f s (target <= %.1f s: %s)\n", best, kTargetSeconds,
           best <= kTargetSeconds ? "met" : "MISSED");
    return 0;
}
