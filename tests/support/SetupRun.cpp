/*
 * Runs the setup demo in a process group of its own, with a temporary folder standing in for home,
 * registry and program folder. The constructor writes the helper scripts and the environment,
 * Start forks and executes the program, and the waiting methods poll it. The readers look at files
 * the run leaves in that folder. The pid and exited fields decide whether the process may still be
 * waited for, so a reaped child is not waited for twice.
 */
#include "tests/support/SetupRun.h"

#include "tests/support/DemoStage.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

const char* kSetupBinary = CV_BINARY_DIR "/demo/clipvane-setup-demo";
const uid_t kNobody = 65534;

void WriteScript(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    chmod(path.c_str(), 0755);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

// Tests the condition before the deadline, so even 0 seconds gives one check.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Searches for each needle after the end of the previous match: in "a b a", b then a is found, but
// b then b is not. On failure missing receives the first needle not found, so it must not be null.
bool LinesInOrder(const std::string& log, const std::vector<std::string>& needles,
                  std::string* missing) {
    size_t at = 0;
    for (const std::string& needle : needles) {
        size_t found = log.find(needle, at);
        if (found == std::string::npos) {
            *missing = needle;
            return false;
        }
        at = found + needle.size();
    }
    return true;
}

SetupRun::SetupRun(const DemoStage& stage, const Options& options)
    : dir(std::make_unique<TempDir>()) {
    for (const char* folder : {"home/Documents", "home/Downloads", "home/Desktop", "registry",
                               "programs", "bin", "shots"})
        std::filesystem::create_directories(*dir / folder);
    // Elevated (root), pages open as the desktop user, who may write into "web".
    std::filesystem::create_directories(*dir / "web");
    chmod((*dir / "web").c_str(), 0777);
    WriteScript(*dir / "bin/open-url",
                "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + (*dir / "web/opened-urls.txt") + "'\n");
    // The prompt stand-in: pkexec's exit code 126 is a declined prompt.
    WriteScript(*dir / "bin/pkexec",
                "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" + (*dir / "elevations.txt") + "'\n" +
                    (options.declineElevation ? "exit 126\n" : "exec \"$@\"\n"));

    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t eq = text.find('=');
        if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
    }
    // Unset, these fall back to folders under HOME, which is pointed at the temporary folder
    // below.
    env.erase("XDG_CONFIG_HOME");
    env.erase("XDG_DATA_HOME");
    for (const auto& [key, value] : stage.Environment()) env[key] = value;
    if (!options.manifests.empty()) env["CV_RESOURCE_OVERRIDES"] = options.manifests;
    env["HOME"] = *dir / "home";
    // The script folder comes first, so the pkexec written above is found before an installed one.
    env["PATH"] = (*dir / "bin") + ":" + env["PATH"];
    env["WIN32_STANDIN_REGISTRY"] = *dir / "registry";
    env["WIN32_STANDIN_PROGRAM_FILES"] = *dir / "programs";
    env["ProgramW6432"] = *dir / "programs";
    env["WIN32_STANDIN_URL_OPENER"] = *dir / "bin/open-url";
    env["WIN32_STANDIN_ELEVATOR"] = *dir / "bin/pkexec";
    env["DEMO_PRODUCT_RECORD"] = *dir / "product-started.txt";
    env["DEMO_INSTALLER_ARGS_FILE"] = *dir / "installer-args";
    env["WIN32_STANDIN_PROCESS_RECORD"] = *dir / "process-starts.txt";
    env["DEMO_INSTALLER_STEP_MS"] = std::to_string(options.installerStepMs);
    env["CV_DEMO_SHOTS"] = *dir / "shots";
    env["NO_AT_BRIDGE"] = "1";
    if (geteuid() == 0) {
        // The product, started as the desktop user, records into a folder it may write.
        chmod(dir->Path().c_str(), 0755);
        std::filesystem::create_directories(*dir / "product");
        chmod((*dir / "product").c_str(), 0777);
        env["DEMO_PRODUCT_RECORD"] = *dir / "product/started.txt";
        env["PKEXEC_UID"] = std::to_string(kNobody);
        env.erase("SUDO_UID");
    }
    // Applied last, so a test can override any value set above.
    for (const auto& [key, value] : options.env) env[key] = value;
    for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
    binary = kSetupBinary;
    if (!options.fileName.empty()) {
        // The setup reads marks from its own file name, as saved by the user's browser.
        binary = *dir / ("setup/" + options.fileName);
        std::filesystem::create_directories(*dir / "setup");
        std::filesystem::copy_file(kSetupBinary, binary);
    }
}

// Kills the group even when the setup itself has ended, since an installer or product it started
// may still run and use the folder that goes away next.
SetupRun::~SetupRun() {
    if (pid > 0) {
        kill(-pid, SIGKILL);
        if (!exited) waitpid(pid, nullptr, 0);
        NothingLeft(5);
    }
}

// Builds the argument and environment arrays before the fork, so the child only has to use them.
// True means the fork worked; a failed exec shows up later as exit code 127.
bool SetupRun::Start() {
    if (geteuid() == 0 && !desktopUser) desktopUser = std::make_unique<DesktopUserProcess>(kNobody);
    exited = false;
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = binary;
    char* argv[] = {program.data(), nullptr};
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on 1 and 2 stay open.
    int out = open((*dir / "setup.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // A group of its own, so the installer and the product it starts end with it.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, no signal would come; a changed parent pid
        // reveals that.
        if (getppid() != parent) _exit(127);
        if (prepare && !prepare()) _exit(kPrepareFailed);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(out);
    // Set on both sides, so the group exists before Start returns, whichever process runs first,
    // and kill(-pid) can reach it.
    if (pid > 0) setpgid(pid, pid);
    return pid > 0;
}

void SetupRun::KillNow() {
    if (pid <= 0 || exited) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    exited = true;
    NothingLeft(5);
}

// Reaps the child if it has ended and sets exited, so later calls do not wait for it again.
bool SetupRun::Running() {
    if (pid <= 0 || exited) return false;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        return false;
    }
    return true;
}

// Writes the exit code only when this call reaps the process, with -1 for one ended by a signal.
// If it was reaped earlier, the result is true and exitCode stays untouched.
bool SetupRun::WaitExit(int seconds, int* exitCode) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!exited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Signal 0 only probes the group: ESRCH means no member is left, while an error such as EPERM
// means some process remains.
bool SetupRun::NothingLeft(int seconds) {
    if (pid <= 0) return true;
    return WaitUntil([this] { return kill(-pid, 0) != 0 && errno == ESRCH; }, seconds);
}

// Compares the end of the name including the dash, so page 2 counts a-page2.png but not
// a-page12.png. A missing folder sets ec and counts as 0.
int SetupRun::PageShots(int page) const {
    const std::string suffix = "-page" + std::to_string(page) + ".png";
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(*dir / "shots", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            ++count;
    }
    return count;
}

bool SetupRun::WaitPageShot(int page, int count, int seconds) const {
    return WaitUntil([&] { return PageShots(page) >= count; }, seconds);
}

std::string SetupRun::LogPath() const {
    return *dir / "home/Documents/Clipvane/Clipvane/Log/install.log";
}
std::string SetupRun::Log() const { return ReadFile(LogPath()); }

// A NUL ends each argument, so empty ones survive: the bytes a, NUL, NUL give "a" and "". Text
// after the last NUL is left out.
std::vector<std::string> SetupRun::InstallerArgs() const {
    std::string text = ReadFile(*dir / "installer-args");
    std::vector<std::string> args;
    size_t at = 0;
    for (size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1)
        args.push_back(text.substr(at, end - at));
    return args;
}

std::vector<std::string> SetupRun::OpenedUrls() const {
    return Lines(ReadFile(*dir / "web/opened-urls.txt"));
}
std::string SetupRun::ProductRecord() const {
    // Has to pick the same file as the constructor's root branch.
    return ReadFile(geteuid() == 0 ? *dir / "product/started.txt" : *dir / "product-started.txt");
}
std::string SetupRun::ElevationRecord() const { return ReadFile(*dir / "elevations.txt"); }
ProcessRecord SetupRun::ProcessStarts() const { return ProcessRecord(*dir / "process-starts.txt"); }
std::string SetupRun::ProgramFiles() const { return *dir / "programs"; }
std::string SetupRun::Home() const { return *dir / "home"; }
std::string SetupRun::Shots() const { return *dir / "shots"; }
std::string SetupRun::Downloads() const { return *dir / "home/Downloads"; }

}  // namespace testsupport
