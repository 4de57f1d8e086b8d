// The threads of a download's links. They are started here and joined here: those whose
// transfer has ended while the download goes on, and the rest when the download is over,
// so no link thread outlives the download that owns this object.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RangeTransfer;

class LinkThreads {
public:
    LinkThreads() = default;
    LinkThreads(const LinkThreads&) = delete;
    LinkThreads& operator=(const LinkThreads&) = delete;
    ~LinkThreads() { JoinAll(); }

    // Runs body on a new thread and sets *number to a number that names it in the log;
    // false when the system could not start a thread (body is then destroyed unrun).
    bool Start(std::function<void()> body, int* number);
    // Runs the transfer on a new thread, as Start does with a body.
    bool Start(std::unique_ptr<RangeTransfer> transfer, int* number);
    // Joins the threads whose body has returned; safe from any thread, a link's own too.
    void JoinEnded();
    // Joins every thread, including those started while it waits. Never from a link thread.
    void JoinAll();
    // Threads started and not joined yet.
    size_t Count();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    std::mutex lock;
    std::vector<Entry> threads;
};
