// GTK start-up and the hand-over of work to the main thread.
#include "platform/window/WindowTypes.h"

#include "platform/gdi/FaceAliases.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace platform {
namespace window {
namespace {

// GetProcAddress reaches the GUI entry points (UpdateLayeredWindow,
// DwmIsCompositionEnabled) through a weak reference, which pulls nothing out of a
// static library: every program that starts GTK takes them along from here.
[[gnu::used]] FARPROC (*const guiExports)(const char*, const char*) = &platform_gui_export;

std::mutex startLock;
std::atomic<bool> ready{false};
std::atomic<bool> tried{false};
std::thread::id mainThread;

// Tasks wait in one queue per priority; every queued task adds one idle source of
// its priority, which runs the oldest task of that queue. The queues' lock also
// makes the hand-over visible to ThreadSanitizer.
std::mutex queueLock;
std::map<int, std::deque<std::function<void()>>> queues;

gboolean RunTask(gpointer data) {
    int priority = static_cast<int>(reinterpret_cast<intptr_t>(data));
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        auto& queue = queues[priority];
        if (queue.empty()) return G_SOURCE_REMOVE;
        task = std::move(queue.front());
        queue.pop_front();
    }
    task();
    return G_SOURCE_REMOVE;
}

}  // namespace

bool EnsureGtk() {
    std::lock_guard<std::mutex> guard(startLock);
    if (tried.load()) return ready.load();
    mainThread = std::this_thread::get_id();
    bool ok = gtk_init_check(nullptr, nullptr);
    // GTK widgets (the native edit) lay out text with this thread's font map.
    if (ok) gdi::FaceAliases::UseOnThisThread();
    tried.store(true);
    ready.store(ok);
    return ok;
}

bool GtkReady() { return ready.load(); }

bool OnMainThread() {
    if (!ready.load()) return true;
    return std::this_thread::get_id() == mainThread;
}

void RunOnMain(std::function<void()> task, int priority) {
    if (!ready.load()) return;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        queues[priority].push_back(std::move(task));
    }
    g_idle_add_full(priority, RunTask, reinterpret_cast<gpointer>(static_cast<intptr_t>(priority)),
                    nullptr);
}

void RunOnMainAndWait(const std::function<void()>& task) {
    if (OnMainThread()) {
        task();
        return;
    }
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    RunOnMain([&] {
        task();
        std::lock_guard<std::mutex> guard(lock);
        finished = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [&] { return finished; });
}

}  // namespace window
}  // namespace platform
