// Shared pieces of the fault tests: the fetch tool as a child process that a test can kill
// or start inside a namespace of its own.
#pragma once

#include "tests/download/DownloadFixture.h"
#include "tests/faults/SilentListener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace faulttest {

inline const std::string& FetchPath() {
    static const std::string path = CV_BINARY_DIR "/tools/fetch/fetch";
    return path;
}

// fetch MANIFEST OUTPUT --log LOG [extra...], with its standard output and error in one
// file.
class FetchProcess {
public:
    // Exit code of a child whose preparation failed; a test reads it as "not permitted".
    static constexpr int kPrepareFailed = 97;

    // `prepare` runs in the child between fork and exec, so it may only make system
    // calls; a false result ends the child with kPrepareFailed.
    // `extra` words follow the others on fetch's command line (such as "--ca FILE").
    FetchProcess(const std::string& manifest, const std::string& output, const std::string& log,
                 const std::string& console, const std::function<bool()>& prepare = nullptr,
                 const std::vector<std::string>& extra = {}) {
        // Another user may not reach the build tree (a checkout in a folder only its owner
        // can enter): such a child runs a copy of the tool from a folder anyone can reach.
        std::vector<std::string> words = {prepare ? ReachableCopy() : FetchPath(), manifest, output,
                                          "--log", log};
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        int sink = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid = fork();
        if (pid == 0) {
            if (sink >= 0) {
                dup2(sink, STDOUT_FILENO);
                dup2(sink, STDERR_FILENO);
            }
            if (prepare && !prepare()) _exit(kPrepareFailed);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (sink >= 0) close(sink);
    }
    FetchProcess(const FetchProcess&) = delete;
    FetchProcess& operator=(const FetchProcess&) = delete;
    ~FetchProcess() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }

    // The exit code, 128 + signal for a killed child, or -1 when it had not ended after
    // `seconds` (a hang guard only: the child is killed then).
    int Wait(int seconds) {
        if (ended) return code;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        for (;;) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                ended = true;
                code = -1;
                return code;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ended = true;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return code;
    }

    int KillNow() {
        kill(pid, SIGKILL);
        return Wait(60);
    }

private:
    std::string ReachableCopy() {
        chmod(copyDir.Path().c_str(), 0755);
        const std::string copy = copyDir / "fetch";
        std::error_code error;
        std::filesystem::copy_file(FetchPath(), copy, error);
        chmod(copy.c_str(), 0755);
        return copy;
    }

    testsupport::TempDir copyDir;
    pid_t pid = -1;
    bool ended = false;
    int code = -1;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline std::string FileMd5(const std::string& path) {
    std::string data = testsupport::ReadFile(path);
    return Md5TextOfBuffer(data.data(), data.size());
}

}  // namespace faulttest
