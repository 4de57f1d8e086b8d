/*
 * Collects link threads under a mutex and joins them in batches until none are left.
 */
#include "download/LinkThreads.h"

int LinkThreads::Start(std::function<void()> body) {
    std::lock_guard<std::mutex> guard(lock);
    threads.emplace_back(std::move(body));
    return static_cast<int>(std::hash<std::thread::id>()(threads.back().get_id()));
}

void LinkThreads::JoinAll() {
    for (;;) {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Taking the batch out lets Start proceed during the joins; the loop then collects
            // newcomers.
            ended.swap(threads);
        }
        if (ended.empty()) return;
        for (auto& thread : ended) thread.join();
    }
}
