// Pictures of the setup window for the demo: each page switch asks for one (a switch to the
// same page within a few seconds does not); it is taken after a short delay, once the
// repaint thread has drawn the new page, by a thread this object owns.
#pragma once

#include "platform/win32.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class DemoPageShots {
public:
    static DemoPageShots& Instance();

    // `folder` empty: requests are ignored.
    explicit DemoPageShots(std::string folder, std::chrono::milliseconds settle);
    DemoPageShots(const DemoPageShots&) = delete;
    DemoPageShots& operator=(const DemoPageShots&) = delete;
    ~DemoPageShots();

    void Request(HWND window, int page);
    // The window is about to close: the pictures of it still settling are taken now, on
    // the calling thread (the window's), each once its settling time has passed.
    void WindowClosing(HWND window);
    // Drops the waiting shots and ends the thread; call it on the thread that runs the
    // window's messages.
    void Finish();
    // Shots tried and shots saved so far.
    int Attempted() const;
    int Saved() const;

private:
    struct Shot {
        HWND window;
        int page;
        std::chrono::steady_clock::time_point due;
    };
    static constexpr std::chrono::seconds kRepeatWindow{5};
    static constexpr unsigned kNoTimeout = ~0u;

    void Run();
    void Take(const Shot& shot);

    const std::string folder;
    const std::chrono::milliseconds settle;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Shot> waiting;
    bool finishing = false;
    int requested = 0;
    int lastPage = -1;
    std::chrono::steady_clock::time_point lastRequest;
    int saved = 0;
    std::atomic<bool> ended{false};  // the worker has left its loop
    std::thread worker;
};
