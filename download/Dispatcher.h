// The thread that watches a download's links every two seconds: it moves failed and
// stalled ranges to the fastest other mirror, splits the largest remaining range when
// a link has finished early, gives up when no mirror is left, and verifies at the end.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

class DownloaderCurl;
struct LinkItem;

class Dispatcher {
public:
    static constexpr uint32_t kPassIntervalMs = 2000;
    static constexpr uint32_t kStallMs = 6000;
    static constexpr int64_t kMinSplitRemaining = 511999;

    // owner outlives the dispatcher and holds it.
    explicit Dispatcher(DownloaderCurl& owner) : owner(owner) {}
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    ~Dispatcher() { Join(); }

    void Start();
    void Join();

private:
    void Run();
    // One look at every link; false when the download failed for good.
    bool Pass();
    bool MoveFailed(LinkItem& link);
    void MoveStalled(LinkItem& link, uint32_t now);
    void SplitFor(LinkItem& finished);
    void FailForGood(LinkItem& link);
    void FinalCheck();

    DownloaderCurl& owner;
    std::thread thread;
};
