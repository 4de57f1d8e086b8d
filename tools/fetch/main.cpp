// fetch: runs the download engine on a manifest file, for release QA and benchmarks.
//   fetch MANIFEST OUTPUT [--log FILE] [--ca FILE]
// Exits 0 only for a verified file; otherwise prints the download error's name.
#include "app/ILog.h"
#include "download/IDownloader.h"
#include "net/TlsSettings.h"
#include "platform/base/WidePath.h"
#include "tools/fetch/ProgressLine.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string manifest;
    std::string output;
    std::string log = "fetch.log";
    std::string ca;
};

// Options and positional arguments may come in any order. A trailing --log or --ca without a value
// falls through to the dash test and is refused, as is a third positional argument.
bool Parse(int argc, char** argv, Options* options) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--log" || arg == "--ca") && i + 1 < argc) {
            (arg == "--log" ? options->log : options->ca) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (positional == 0) {
            options->manifest = arg;
            ++positional;
        } else if (positional == 1) {
            options->output = arg;
            ++positional;
        } else {
            return false;
        }
    }
    return positional == 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        fprintf(stderr, "usage: fetch MANIFEST OUTPUT [--log FILE] [--ca FILE]\n");
        return 2;
    }
    GetLog()->Init(platform::FromUtf8(options.log));
    // Without --ca the call is skipped, so the downloader keeps its own default.
    if (!options.ca.empty()) SetDownloadCaFile(options.ca);

    // The end is reported at once, not at the next look at the progress. Declared before
    // the downloader, whose threads call the callback until it has gone.
    std::mutex endLock;
    std::condition_variable endSignal;
    bool endSeen = false;
    IDownloader* raw = nullptr;
    if (!CreateDownloader(&raw)) return 2;
    std::unique_ptr<IDownloader> downloader(raw);
    downloader->SetCallback([&](int code, int, int) {
        if (code == 4 || code == 5) {
            // The flag is set under the lock that the main loop holds while it tests the flag, so
            // a notification cannot slip in between that test and the sleep.
            std::lock_guard<std::mutex> guard(endLock);
            endSeen = true;
            endSignal.notify_all();
        }
        return 0;
    });
    if (FAILED(downloader->LoadCfgFile(platform::FromUtf8(options.manifest).c_str(),
                                       options.output.c_str()))) {
        fprintf(stderr, "fetch: cannot read the manifest %s\n", options.manifest.c_str());
        return 2;
    }

    bool terminal = isatty(STDOUT_FILENO) != 0;
    auto start = std::chrono::steady_clock::now();
    ProgressLine line;
    uint64_t lastPrinted = 0;
    for (;;) {
        // Sampled before the progress is read, so the last line printed comes from a snapshot
        // taken after the end was noticed. A downloader that is not running but still has status 0
        // does not count as ended.
        bool ended = !downloader->IsRunning() && downloader->GetStatus() != 0;
        uint64_t elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
        // A terminal is redrawn on every pass. Other output gets a line only once 1000 ms have
        // gone by since the last one, plus a final line at the end.
        if (ended || terminal || elapsed - lastPrinted >= 1000) {
            ProgressSnapshot snapshot;
            downloader->GetProgress(&snapshot);
            std::string text = line.Format(snapshot, elapsed);
            if (terminal) {
                // The carriage return goes back over the old line, and padding to 90 columns wipes
                // what a longer earlier text left behind.
                printf("\r%-90s", text.c_str());
            } else {
                printf("%s\n", text.c_str());
            }
            fflush(stdout);
            lastPrinted = elapsed;
        }
        if (ended) break;
        std::unique_lock<std::mutex> guard(endLock);
        // The 200 ms timeout sets the pace of progress updates. The predicate also catches an end
        // signalled before this wait began.
        endSignal.wait_for(guard, std::chrono::milliseconds(200), [&] { return endSeen; });
    }
    if (terminal) printf("\n");

    // Status and error name are copied out first, because the downloader is stopped and destroyed
    // before they are reported.
    int status = downloader->GetStatus();
    std::string error = downloader->GetErrorName();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    downloader->Stop();
    downloader.reset();
    if (status == 5) {
        printf("fetch: verified %s in %.2f s\n", options.output.c_str(), seconds);
        return 0;
    }
    fprintf(stderr, "fetch: failed: %s\n", error.c_str());
    // Status 3 has its own exit code 3 and other failures give 1, while 2 is returned above when
    // the download could not be set up.
    return status == 3 ? 3 : 1;
}
