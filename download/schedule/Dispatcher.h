// The thread that watches a download's links every half second: it moves failed and
// stalled ranges to the fastest other mirror, gives a link that has finished early a
// waiting range or work of the running link with the most to do, gives up when no mirror
// is left, and verifies at the end.
#pragma once

#include "download/schedule/IDispatchHost.h"

#include <cstdint>
#include <string>
#include <thread>

class Dispatcher {
public:
    // Shorter than the stall time by far, so that a finished link idles at most half a second
    // before it takes over part of another range.
    static constexpr uint32_t kPassIntervalMs = 500;
    static constexpr uint32_t kStallMs = 6000;
    static constexpr int kMaxRangeMoves = 5;

    // host outlives the dispatcher and holds it.
    explicit Dispatcher(IDispatchHost& host) : host(host) {}
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;
    ~Dispatcher() { Join(); }

    // false when the system could not start the thread.
    bool Start();
    void Join();

private:
    void Run();
    // One look at every link; false when the download failed for good.
    bool Pass();
    bool MoveFailed(LinkItem& link);
    void MoveStalled(LinkItem& link, uint32_t now);
    // Moves the rest of a link that receives nothing to url, keeping what it wrote.
    void Move(LinkItem& link, const std::string& url);
    // A finished link takes a waiting range, or part or all of a running link's (SplitRule).
    void TakeWork(LinkItem& finished, uint32_t now);
    void FailForGood(LinkItem& link);

    IDispatchHost& host;
    std::thread thread;
};
