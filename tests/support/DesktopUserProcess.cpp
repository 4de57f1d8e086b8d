#include "tests/support/DesktopUserProcess.h"

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {
namespace {

bool RunsAs(pid_t pid, uid_t uid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        long real = -1;
        fields >> real;
        return real == static_cast<long>(uid);
    }
    return false;
}

}  // namespace

DesktopUserProcess::DesktopUserProcess(uid_t uid) {
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(127);
        // After the change of user, which clears it; exec drops the descriptors of the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        execlp("sleep", "sleep", "100000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Whoever looks for the desktop user right away finds it.
    for (int i = 0; pid > 0 && i < 500 && !RunsAs(pid, uid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

DesktopUserProcess::~DesktopUserProcess() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace testsupport
