/*
 * Holds one process-wide observer; each notification loads the atomic pointer once, so clearing it
 * meanwhile cannot cause a null call.
 */
#include "setup/PageObserver.h"

#include <atomic>

namespace {

std::atomic<PageObserver> observer{nullptr};

}  // namespace

void SetPageObserver(PageObserver newObserver) { observer = newObserver; }

void NotifyPageChange(HWND window, int page) {
    if (PageObserver current = observer.load()) current(window, page);
}

void NotifyWindowClosing(HWND window) { NotifyPageChange(window, kPageWindowClosing); }
