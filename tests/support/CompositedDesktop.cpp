/*
 * Starts an X server, then a window manager if wanted, then a compositor as child processes, and
 * ends them in reverse order. The server has to come first: it picks the display number and
 * reports it through a pipe, and the other two need that number. A failure before the number is
 * read leaves the display text empty, and the destructor skips processes that were not started.
 */
#include "tests/support/CompositedDesktop.h"

#include "tests/support/SetupRun.h"

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

bool Installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `argv` with DISPLAY set to `display` (when given); it dies with the test program.
pid_t Spawn(const char* const* argv, const std::string& display) {
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal; the changed parent id gives
    // that case away.
    if (getppid() != parent) _exit(127);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    execvp(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

bool WindowManagerRunning(const std::string& display) {
    std::string command = "DISPLAY=" + display +
                          " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    return std::system(command.c_str()) == 0;
}

}  // namespace

CompositedDesktop::CompositedDesktop(bool windowManager) {
    if (!Installed("Xvfb") || !Installed("xcompmgr")) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* const server[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                  "1280x1024x24", "-nolisten",  "tcp",      nullptr};
    xvfb = Spawn(server, "");
    // Without this close the read loop would never see the end of the pipe when Xvfb exits without
    // reporting a number.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display = ":" + number;
    if (windowManager && Installed("openbox")) {
        const char* const openbox[] = {"openbox", nullptr};
        manager = Spawn(openbox, display);
        managed = WaitUntil([&] { return WindowManagerRunning(display); }, 10);
    }
    const char* const xcompmgr[] = {"xcompmgr", "-d", display.c_str(), nullptr};
    compositor = Spawn(xcompmgr, "");
}

CompositedDesktop::~CompositedDesktop() {
    for (pid_t pid : {compositor, manager, xvfb}) {
        if (pid <= 0) continue;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace testsupport
