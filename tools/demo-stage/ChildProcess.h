// A server process started by the stage. It is told to end with the stage (the kernel
// sends it SIGTERM when the stage dies), and Stop ends it for sure.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { Stop(); }

    // argv[0] is the program's path; output goes to `logFile` (appended).
    bool Start(const std::vector<std::string>& argv, const std::string& logFile,
               std::string* error);
    bool Running();
    // SIGTERM, up to five seconds to end, then SIGKILL; always reaps the process.
    void Stop();
    pid_t Pid() const { return pid; }
    // True (and the exit status) when the process has ended and been reaped.
    bool Reap(int* status);

private:
    pid_t pid = -1;
};

// Runs a program to its end, its output into `logFile`; its exit status or -1.
int RunToEnd(const std::vector<std::string>& argv, const std::string& logFile);
