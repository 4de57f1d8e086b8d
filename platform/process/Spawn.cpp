/*
 * Starts programs with fork and exec, and holds small helpers for file modes, the URL opener and
 * UTF-8/wide conversion. Spawn prepares the environment and argument arrays in the parent, forks,
 * and lets the child change credentials and directory before exec. A close-on-exec pipe joins both
 * sides: a failing child writes its errno into it, while a successful exec closes it, so the
 * parent reads end of file. A detached start forks twice, and the parent waits only for the
 * short-lived middle process.
 */
#include "platform/process/Spawn.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform::kernel {
namespace {

std::vector<std::string> BuildEnvironment(const SpawnRequest& request) {
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        // An inherited variable is dropped when the request names it, because the requested one is
        // appended below; keeping both would leave the name in the list twice.
        for (const auto& change : request.environment) replaced |= change.first == name;
        if (!replaced) env.push_back(text);
    }
    for (const auto& change : request.environment)
        env.push_back(change.first + "=" + change.second);
    return env;
}

[[noreturn]] void ChildFail(int pipeFd) {
    // Taken before write, which may change errno itself.
    int error = errno;
    (void)!write(pipeFd, &error, sizeof(error));
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed a second time.
    _exit(127);
}

// Runs in the forked child: only async-signal-safe calls from here to exec.
[[noreturn]] void ExecChild(const SpawnRequest& request, char* const* argv, char* const* envp,
                            int pipeFd) {
    // The signal mask survives both fork and exec, so without this the new program would start
    // with whatever the calling thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (request.as) {
        const Credentials& c = *request.as;
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups or gid.
        if (setgroups(c.groups.size(), c.groups.data()) != 0 || setgid(c.gid) != 0 ||
            setuid(c.uid) != 0) {
            ChildFail(pipeFd);
        }
    }
    if (!request.directory.empty() && chdir(request.directory.c_str()) != 0) ChildFail(pipeFd);
    execvpe(request.file.c_str(), argv, envp);
    ChildFail(pipeFd);
}

}  // namespace

pid_t Spawn(const SpawnRequest& request, int& error) {
    ReapOrphans();
    std::vector<std::string> env = BuildEnvironment(request);
    // These arrays only borrow the strings in request.argv and env, so both must stay unchanged
    // until exec. They are built before the fork because allocating memory in the child could hang
    // on a lock held by another thread.
    std::vector<char*> argv, envp;
    for (const auto& arg : request.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    for (const auto& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (request.detached) {
            pid_t grandchild = fork();
            if (grandchild < 0) ChildFail(fds[1]);
            // The middle process leaves at once, but the grandchild still holds the write end, so
            // the parent's read waits for the real exec.
            if (grandchild > 0) _exit(0);
        }
        ExecChild(request, argv.data(), envp.data(), fds[1]);
    }
    // The parent must drop its own write end, or the read below would not see end of file after a
    // successful exec.
    close(fds[1]);
    if (pid < 0) {
        error = errno;
        close(fds[0]);
        return -1;
    }
    int childError = 0;
    ssize_t got;
    do {
        got = read(fds[0], &childError, sizeof(childError));
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    if (request.detached) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (got == static_cast<ssize_t>(sizeof(childError))) {
        // A child that failed before or in exec is reaped here, since the caller gets no pid to
        // wait for.
        if (!request.detached) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        error = childError;
        return -1;
    }
    error = 0;
    return request.detached ? 0 : pid;
}

void MakeExecutable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    mode_t mode = info.st_mode & 07777;
    // Each read bit moved down two places is the execute bit of the same class: 0640 gives 0440 >>
    // 2 = 0110, so the mode becomes 0750.
    mode_t wanted = mode | ((mode & 0444) >> 2);
    if (wanted != mode) chmod(path.c_str(), wanted);
}

std::string UrlOpener() {
    const char* opener = std::getenv("WIN32_STANDIN_URL_OPENER");
    return opener != nullptr && *opener ? opener : "xdg-open";
}

std::string Utf8(const wchar_t* text) {
    if (text == nullptr || *text == 0) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
    // With length -1 the reported size includes the terminating zero, which std::string keeps by
    // itself.
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

}  // namespace platform::kernel
