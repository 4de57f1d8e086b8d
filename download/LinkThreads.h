// The threads of a download's links. They are started here and joined here, so no link
// thread outlives the download that owns this object.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LinkThreads {
public:
    LinkThreads() = default;
    LinkThreads(const LinkThreads&) = delete;
    LinkThreads& operator=(const LinkThreads&) = delete;
    ~LinkThreads() { JoinAll(); }

    // Runs body on a new thread; returns a number that names the thread in the log.
    int Start(std::function<void()> body);
    // Joins every thread, including those started while it waits. Never call it from a
    // link thread.
    void JoinAll();

private:
    std::mutex lock;
    std::vector<std::thread> threads;
};
