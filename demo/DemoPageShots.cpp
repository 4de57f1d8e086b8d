#include "demo/DemoPageShots.h"

#include "platform/window/WindowSnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

DemoPageShots& DemoPageShots::Instance() {
    static DemoPageShots shots(
        std::getenv("CV_DEMO_SHOTS") != nullptr ? std::getenv("CV_DEMO_SHOTS") : "",
        std::chrono::milliseconds(600));
    return shots;
}

DemoPageShots::DemoPageShots(std::string shotFolder, std::chrono::milliseconds settleTime)
    : folder(std::move(shotFolder)), settle(settleTime) {
    if (!folder.empty()) worker = std::thread([this] { Run(); });
}

DemoPageShots::~DemoPageShots() { Finish(); }

void DemoPageShots::Request(HWND window, int page) {
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty() || finishing) return;
    // The animation applies its page at every stage of the intro: one picture per burst.
    const auto now = std::chrono::steady_clock::now();
    if (page == lastPage && now - lastRequest < kRepeatWindow) return;
    lastPage = page;
    lastRequest = now;
    waiting.push_back({window, page, now + settle});
    wake.notify_all();
}

void DemoPageShots::WindowClosing(HWND window) {
    std::vector<Shot> closing;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (auto shot = waiting.begin(); shot != waiting.end();) {
            if (shot->window != window) {
                ++shot;
                continue;
            }
            closing.push_back(*shot);
            shot = waiting.erase(shot);
        }
    }
    // The repaint thread draws the new page meanwhile; it does not need this thread.
    for (const Shot& shot : closing) {
        std::this_thread::sleep_until(shot.due);
        Take(shot);
    }
}

void DemoPageShots::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock);
        finishing = true;
        waiting.clear();
        wake.notify_all();
    }
    if (!worker.joinable()) return;
    // A picture in the making waits for the main thread to draw the window's native
    // children, and this runs on the main thread (at the latest when the program exits,
    // after its message loop): serve it until the worker has ended.
    platform::PumpUntil([this] { return ended.load(); }, kNoTimeout);
    worker.join();
}

int DemoPageShots::Attempted() const {
    std::lock_guard<std::mutex> guard(lock);
    return requested;
}

int DemoPageShots::Saved() const {
    std::lock_guard<std::mutex> guard(lock);
    return saved;
}

void DemoPageShots::Run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (waiting.empty()) {
            if (finishing) {
                ended.store(true);
                return;
            }
            wake.wait(guard);
            continue;
        }
        Shot next = waiting.front();
        if (std::chrono::steady_clock::now() < next.due) {
            wake.wait_until(guard, next.due);
            continue;
        }
        waiting.pop_front();
        guard.unlock();
        Take(next);
        guard.lock();
    }
}

void DemoPageShots::Take(const Shot& shot) {
    int number;
    {
        std::lock_guard<std::mutex> guard(lock);
        number = ++requested;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "/%02d-page%d.png", number, shot.page);
    const std::string path = folder + name;
    // A window already gone has nothing to show; the run goes on without its picture.
    if (!platform::SaveWindowPng(shot.window, path.c_str())) {
        std::fprintf(stderr, "demo: no picture of page %d\n", shot.page);
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    ++saved;
}
