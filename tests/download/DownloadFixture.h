// Shared pieces of the download tests: a test file with its manifest, and a recorder
// of the downloader's notifications.
#pragma once

#include "download/DownloaderCurl.h"
#include "download/verify/Md5Digest.h"
#include "net/TlsSettings.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace dltest {

// Deterministic bytes, so that a failure reproduces.
inline std::string MakeContent(size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string content(size, '\0');
    for (auto& c : content) c = static_cast<char>(random() & 0xff);
    return content;
}

struct ManifestSpec {
    std::string version = "1";
    long long size = 0;
    std::vector<std::string> urls;
    std::string wholeHash;
    std::vector<std::string> chunkHashes;
};

inline ManifestSpec SpecFor(const std::string& content, const std::vector<std::string>& urls) {
    ManifestSpec desc;
    desc.size = static_cast<long long>(content.size());
    desc.urls = urls;
    desc.wholeHash = Md5TextOfBuffer(content.data(), content.size());
    for (size_t at = 0; at < content.size(); at += kChunkSize) {
        size_t n = std::min(content.size() - at, static_cast<size_t>(kChunkSize));
        desc.chunkHashes.push_back(Md5TextOfBuffer(content.data() + at, n));
    }
    return desc;
}

inline std::string ManifestXml(const ManifestSpec& desc) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    xml += "<download version=\"" + desc.version + "\" size=\"" + std::to_string(desc.size) +
           "\" name=\"r1/setup.exe\">\n";
    xml += "  <url size=\"" + std::to_string(desc.urls.size()) + "\">\n";
    for (size_t i = 0; i < desc.urls.size(); ++i) {
        xml += "    <item_" + std::to_string(i) + " value=\"" + desc.urls[i] + "\"/>\n";
    }
    xml += "  </url>\n  <hash size=\"" + std::to_string(desc.chunkHashes.size() + 1) + "\">\n";
    xml += "    <item_0 value=\"" + desc.wholeHash + "\"/>\n";
    for (size_t j = 0; j < desc.chunkHashes.size(); ++j) {
        xml += "    <item_" + std::to_string(j + 1) + " value=\"" + desc.chunkHashes[j] + "\"/>\n";
    }
    xml += "  </hash>\n</download>\n";
    return xml;
}

// Collects notifications; 4 and 5 end the download.
class Recorder {
public:
    DownloadCallback Callback() {
        return [this](int code, int a, int b) {
            // A slow receiver (a window that repaints on each report) lets the reports of
            // several link threads queue up.
            if (code == 3 && progressDelay.count() > 0) std::this_thread::sleep_for(progressDelay);
            std::lock_guard<std::mutex> guard(lock);
            if (code == 3) {
                if (progress == 0) firstProgress = a;
                if (a < lastProgress) wentBack = true;
                ++progress;
                lastProgress = a;
            } else if (code == 4 || code == 5) {
                ends.push_back(code);
                endA = a;
                endB = b;
                changed.notify_all();
            } else if (code == 7) {
                ++linkEnds;
            }
            return 0;
        };
    }

    // Each progress report takes this long to receive; set before the download starts.
    std::chrono::microseconds progressDelay{0};

    // Forgets everything, for the next download.
    void Reset() {
        std::lock_guard<std::mutex> guard(lock);
        ends.clear();
        endA = endB = progress = firstProgress = lastProgress = linkEnds = 0;
        wentBack = false;
    }

    // The first end code (4 or 5), or 0 when none came in time.
    int WaitEnd(int seconds = 60) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(seconds), [this] { return !ends.empty(); });
        return ends.empty() ? 0 : ends.front();
    }

    int EndCount() {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(ends.size());
    }
    int EndB() {
        std::lock_guard<std::mutex> guard(lock);
        return endB;
    }
    int Progress() {
        std::lock_guard<std::mutex> guard(lock);
        return progress;
    }
    // The end codes in the order they came.
    std::vector<int> Ends() {
        std::lock_guard<std::mutex> guard(lock);
        return ends;
    }
    int FirstProgress() {
        std::lock_guard<std::mutex> guard(lock);
        return firstProgress;
    }
    int LastProgress() {
        std::lock_guard<std::mutex> guard(lock);
        return lastProgress;
    }
    // A progress report was lower than the one before it.
    bool ProgressWentBack() {
        std::lock_guard<std::mutex> guard(lock);
        return wentBack;
    }
    int LinkEnds() {
        std::lock_guard<std::mutex> guard(lock);
        return linkEnds;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> ends;
    int endA = 0, endB = 0, progress = 0, firstProgress = 0, lastProgress = 0, linkEnds = 0;
    bool wentBack = false;
};

// Waits (generously) until the downloader has cleared its running flag.
inline bool WaitNotRunning(IDownloader& downloader, int seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (downloader.IsRunning()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline MirrorServer::Mirror At(const std::string& addr, const std::string& fault = "none",
                               uint64_t rate = 0) {
    MirrorServer::Mirror mirror;
    mirror.addr = addr;
    mirror.fault = fault;
    mirror.rate = rate;
    return mirror;
}

// The sum of one counter ("bytes", "ranges", "heads" ...) over the server's first n mirrors.
inline uint64_t ServedByMirrors(const MirrorServer& server, size_t n, const std::string& counter) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
        std::string stats = server.Stats(i);
        size_t at = stats.find("\"" + counter + "\":");
        if (at != std::string::npos) sum += std::stoull(stats.substr(at + counter.size() + 3));
    }
    return sum;
}

// A test file, its manifest and one downloader at a time.
class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override { SetDownloadCaFile(""); }
    void TearDown() override { SetDownloadCaFile(""); }

    void MakeFile(size_t size) {
        content = MakeContent(size);
        testsupport::WriteFile(dir / "setup.exe", content);
    }
    std::string Source() const { return dir / "setup.exe"; }
    std::string Output() const { return dir / "out.exe"; }
    // Where the download sits until it verifies; a run that stopped leaves it there.
    std::string Partial() const { return Output() + ".part"; }

    // Starts a download of the test file from urls and waits for its end notification.
    int Download(const std::vector<std::string>& urls, const std::string& output = "") {
        return DownloadWith(ManifestXml(SpecFor(content, urls)), output);
    }
    int DownloadWith(const std::string& manifestText, const std::string& output = "") {
        downloader = std::make_unique<DownloaderCurl>();
        downloader->SetCallback(recorder.Callback());
        manifest = manifestText;
        std::string target = output.empty() ? Output() : output;
        downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()),
                                  target.c_str());
        int end = recorder.WaitEnd(90);
        EXPECT_TRUE(WaitNotRunning(*downloader));
        return end;
    }

    ProgressSnapshot Snapshot() {
        ProgressSnapshot snapshot;
        downloader->GetProgress(&snapshot);
        return snapshot;
    }

    bool OutputMatches() { return testsupport::ReadFile(Output()) == content; }

    testsupport::TempDir dir;
    std::string content;
    std::string manifest;
    Recorder recorder;
    std::unique_ptr<DownloaderCurl> downloader;
};

}  // namespace dltest
