/*
 * Starts programs with fork and execv, then follows and ends them by pid. The servers and RunToEnd
 * share Spawn, which hands a failed exec back to the caller as an errno value instead of a running
 * process. A pid of -1 means there is nothing left to reap.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::string& logFile, int* error) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int report[2];
    // Close-on-exec carries the result: a successful execv closes the write end and the parent
    // reads nothing, a failed one sends its errno.
    if (pipe2(report, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        *error = errno;
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        // Servers never outlive the stage, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(127);
        // The signal mask survives fork and exec. With the caller's blocked SIGTERM inherited,
        // Stop's request would stay pending until SIGKILL.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int in = open("/dev/null", O_RDONLY);
        int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(argv[0], argv.data());
        int failure = errno;
        if (write(report[1], &failure, sizeof(failure)) < 0) _exit(127);
        _exit(127);
    }
    // While the parent held this end open, the read below would never see the end of the pipe.
    close(report[1]);
    int failure = 0;
    ssize_t got = read(report[0], &failure, sizeof(failure));
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof(failure))) {
        waitpid(pid, nullptr, 0);
        *error = failure;
        return -1;
    }
    return pid;
}

}  // namespace

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile,
                         std::string* error) {
    int failure = 0;
    pid = Spawn(argv, logFile, &failure);
    if (pid < 0) *error = argv[0] + ": " + std::strerror(failure);
    return pid > 0;
}

bool ChildProcess::Reap(int* status) {
    if (pid <= 0) return true;
    int result = 0;
    if (waitpid(pid, &result, WNOHANG) != pid) return false;
    // Once reaped, the number may be reused by the kernel, so it must not be signalled again.
    pid = -1;
    if (status != nullptr) *status = result;
    return true;
}

bool ChildProcess::Running() { return !Reap(nullptr); }

void ChildProcess::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Reap(nullptr)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& logFile) {
    int failure = 0;
    pid_t pid = Spawn(argv, logFile, &failure);
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal gives -1, like one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
