/*
 * Runs a worker's call on the window's thread while the worker blocks. One mutex guards the queue,
 * the shut flag and each call's started and done flags, and the condition variable wakes workers
 * when a call ends or the queue shuts.
 */
#include "setup/UiCallQueue.h"

#include <algorithm>

bool UiCallQueue::RunAndWait(const std::function<void()>& work, const std::function<bool()>& wake) {
    auto call = std::make_shared<Call>();
    // Only a pointer is stored: the worker's function stays valid because this method returns only
    // after the call is done or was dropped unstarted.
    call->work = &work;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (shut) return false;
        waiting.push_back(call);
    }
    if (!wake()) {
        std::unique_lock<std::mutex> guard(lock);
        // A call that another wake already started must still be waited for.
        if (!call->started) {
            Drop(call);
            return false;
        }
    }
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return call->done || (shut && !call->started); });
    if (!call->done) Drop(call);
    return call->done;
}

void UiCallQueue::RunQueued() {
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (shut || waiting.empty()) return;
            call = waiting.front();
            waiting.pop_front();
            // Marked under the lock, so Shut can no longer drop it; the work itself runs unlocked
            // and may queue or shut.
            call->started = true;
        }
        (*call->work)();
        {
            std::lock_guard<std::mutex> guard(lock);
            call->done = true;
        }
        changed.notify_all();
    }
}

void UiCallQueue::Shut() {
    {
        std::lock_guard<std::mutex> guard(lock);
        shut = true;
    }
    changed.notify_all();
}

// Under the lock.
void UiCallQueue::Drop(const std::shared_ptr<Call>& call) {
    waiting.erase(std::remove(waiting.begin(), waiting.end(), call), waiting.end());
}
