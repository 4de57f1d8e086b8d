// Work that worker threads hand to the window's thread and wait for: a question box, a
// message. A worker never waits for a loop that no longer reads its messages: once the
// queue is shut (the window is closing or gone), calls that have not started are dropped,
// their workers return at once and new calls are refused. A call that has started runs
// to its end on the window's thread, whose loop is alive while it runs.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class UiCallQueue {
public:
    UiCallQueue() = default;
    UiCallQueue(const UiCallQueue&) = delete;
    UiCallQueue& operator=(const UiCallQueue&) = delete;

    // On a worker: queues `work`, lets `wake` ask the window's thread to run the queue
    // (false: it cannot be asked) and waits until `work` has run (true) or was dropped
    // (false).
    bool RunAndWait(const std::function<void()>& work, const std::function<bool()>& wake);
    // On the window's thread: runs the calls queued so far, oldest first.
    void RunQueued();
    // For good: drops the calls that have not started and refuses new ones.
    void Shut();

private:
    struct Call {
        const std::function<void()>* work = nullptr;
        bool started = false;
        bool done = false;
    };

    void Drop(const std::shared_ptr<Call>& call);

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Call>> waiting;
    bool shut = false;
};
