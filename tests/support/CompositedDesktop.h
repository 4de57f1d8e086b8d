// A private X display that looks like a desktop with desktop effects: Xvfb, a window
// manager (openbox) and the xcompmgr compositor, each started as its own process and
// ended with the object (or with the test program, should it die first).
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class CompositedDesktop {
public:
    // Starts the display, then the window manager when `windowManager` is set. Display()
    // stays empty when Xvfb or xcompmgr is not installed or the display did not start.
    explicit CompositedDesktop(bool windowManager);
    CompositedDesktop(const CompositedDesktop&) = delete;
    CompositedDesktop& operator=(const CompositedDesktop&) = delete;
    ~CompositedDesktop();

    // ":N", or empty.
    const std::string& Display() const { return display; }
    // True once a window manager has announced itself on the display.
    bool HasWindowManager() const { return managed; }

private:
    pid_t xvfb = -1, manager = -1, compositor = -1;
    std::string display;
    bool managed = false;
};

}  // namespace testsupport
