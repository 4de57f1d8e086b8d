// demo-stage: sets up the loopback world that the demo and the end-to-end tests run the
// setup against, and takes it down again. See StageOptions.h for the command line.
#include "Stage.h"
#include "StageOptions.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Waits for the end: a signal, the end of the input, or a server that died. Returns the
// exit status of the stage.
int WaitForEnd(Stage& stage, int signals, bool watchStdin) {
    for (;;) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {0, POLLIN, 0}};
        int count = poll(fds, watchStdin ? 2 : 1, -1);
        if (count < 0) continue;
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof(info)) != sizeof(info)) continue;
            if (info.ssi_signo != SIGCHLD) return 0;
            if (!stage.Healthy()) {
                std::cerr << "demo-stage: a server ended by itself; stopping\n";
                return 1;
            }
        }
        if (watchStdin && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[256];
            if (read(0, buffer, sizeof(buffer)) <= 0) return 0;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    StageOptions options;
    std::string error;
    if (!StageOptions::Parse(argc, argv, &options, &error)) {
        std::cerr << "demo-stage: " << error << "\n" << StageOptions::Usage();
        return 2;
    }
    // Blocked before any child starts, so no signal is lost; children unblock them.
    sigset_t handled;
    sigemptyset(&handled);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, s);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    signal(SIGPIPE, SIG_IGN);
    int signals = signalfd(-1, &handled, SFD_CLOEXEC);

    Stage stage(options);
    if (signals < 0 || !stage.Start(&error)) {
        std::cerr << "demo-stage: " << (signals < 0 ? "no signal descriptor" : error) << "\n";
        return 1;
    }
    std::cout << stage.Describe() << "ready\n" << std::flush;
    int status = WaitForEnd(stage, signals, options.watchStdin);
    stage.Stop();
    std::cout << "demo-stage: stopped\n" << std::flush;
    return status;
}
