// The link threads of a download: ended ones are joined while others still run, and a
// thread started while the rest are joined is joined too.
#include "download/transfer/LinkThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// A gate that bodies wait at until the test opens it.
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [this] { return open; });
    }
    void Open() {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        opened.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
};

bool WaitFor(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace

TEST(LinkThreads, EndedThreadsAreJoinedWhileOthersStillRun) {
    LinkThreads threads;
    Gate gate;
    std::atomic<int> ended{0};
    int number = 0;
    ASSERT_TRUE(threads.Start([&gate] { gate.Wait(); }, &number));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(threads.Start([&ended] { ++ended; }, &number));
    ASSERT_TRUE(WaitFor([&] { return ended == 20; }));
    // A body's end is not yet its thread's end: join what has ended until only the
    // waiting thread is left.
    ASSERT_TRUE(WaitFor([&] {
        threads.JoinEnded();
        return threads.Count() == 1;
    }));
    gate.Open();
    threads.JoinAll();
    EXPECT_EQ(threads.Count(), 0u);
}

TEST(LinkThreads, ThreadsStartedByEndingThreadsAreJoinedToo) {
    LinkThreads threads;
    std::atomic<int> ran{0};
    int number = 0;
    // As a repair starts a link from a link that ends.
    std::function<void(int)> chain = [&](int left) {
        ++ran;
        int started = 0;
        if (left > 0) threads.Start([&chain, left] { chain(left - 1); }, &started);
    };
    ASSERT_TRUE(threads.Start([&chain] { chain(10); }, &number));
    threads.JoinAll();
    EXPECT_EQ(ran, 11);
    EXPECT_EQ(threads.Count(), 0u);
}
