// GTK start-up and the hand-over of work to the main thread.
#include "platform/window/WindowTypes.h"

#include <condition_variable>
#include <thread>

namespace platform {
namespace window {
namespace {

std::mutex startLock;
std::atomic<bool> ready{false};
std::atomic<bool> tried{false};
std::thread::id mainThread;

gboolean RunTask(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void DeleteTask(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

bool EnsureGtk() {
    std::lock_guard<std::mutex> guard(startLock);
    if (tried.load()) return ready.load();
    mainThread = std::this_thread::get_id();
    bool ok = gtk_init_check(nullptr, nullptr);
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
    g_idle_add_full(priority, RunTask, new std::function<void()>(std::move(task)), DeleteTask);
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
