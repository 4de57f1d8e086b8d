#include "download/transfer/LinkThreads.h"

#include "download/transfer/RangeTransfer.h"

#include <new>
#include <system_error>

bool LinkThreads::Start(std::function<void()> body, int* number) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> guard(lock);
    // Room first: a vector that failed to grow after the thread started would destroy
    // a running thread, which ends the process.
    try {
        if (threads.size() == threads.capacity()) threads.reserve(2 * threads.size() + 8);
    } catch (const std::bad_alloc&) {
        return false;
    }
    try {
        threads.push_back({std::thread([body, ended] {
                               body();
                               ended->store(true);
                           }),
                           ended});
    } catch (const std::system_error&) {
        return false;
    }
    *number = static_cast<int>(std::hash<std::thread::id>()(threads.back().thread.get_id()));
    return true;
}

bool LinkThreads::Start(std::unique_ptr<RangeTransfer> transfer, int* number) {
    // Held by the body, so that a body that never runs frees the transfer as well.
    auto held = std::make_shared<std::unique_ptr<RangeTransfer>>(std::move(transfer));
    return Start(
        [held] {
            std::unique_ptr<RangeTransfer> owned = std::move(*held);
            owned->Run();
        },
        number);
}

void LinkThreads::JoinEnded() {
    std::vector<Entry> ended;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto entry = threads.begin(); entry != threads.end();) {
            // A thread's flag is raised only after its body has returned, so a thread
            // never finds its own flag raised here.
            if (entry->ended->load()) {
                ended.push_back(std::move(*entry));
                entry = threads.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (auto& entry : ended) entry.thread.join();
}

void LinkThreads::JoinAll() {
    for (;;) {
        std::vector<Entry> all;
        {
            std::lock_guard<std::mutex> guard(lock);
            all.swap(threads);
        }
        if (all.empty()) return;
        for (auto& entry : all) entry.thread.join();
    }
}

size_t LinkThreads::Count() {
    std::lock_guard<std::mutex> guard(lock);
    return threads.size();
}
