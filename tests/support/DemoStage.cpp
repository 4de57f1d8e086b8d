/*
 * Starts the demo-stage program on a temporary work folder, waits for the environment file to
 * appear there and answers queries from the values in it. The child's standard input is a pipe
 * whose write end the object holds; closing that end tells the stage to finish. The child's output
 * goes to a log in the same folder, which is quoted in the test failure when the start fails.
 */
#include "tests/support/DemoStage.h"

#include "tests/support/HttpProbe.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testsupport {

namespace {

const char* kStageBinary = CV_BINARY_DIR "/tools/demo-stage/demo-stage";

// Tracks whether the text is inside quotes: in 'it'\''s' the second quote ends quoting, \' adds a
// plain quote and the next one quotes again, giving it's. Inside quotes a backslash is an ordinary
// character.
std::string Unquote(const std::string& text) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            quoted = !quoted;
        } else if (!quoted && text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

// A true result also means the child has been reaped, so its id must not be signalled or waited
// for again.
bool WaitGone(pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#') continue;
        values[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
    }
    return values;
}

bool ProcessExists(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself contain ")", so the search runs from
    // the end. The state letter is two places on: in "12 (a) b) S" it is the S.
    size_t close = text.rfind(')');
    return close == std::string::npos || text.size() < close + 3 || text[close + 2] != 'Z';
}

DemoStage::DemoStage(const std::vector<std::string>& options) : work(std::make_unique<TempDir>()) {
    // Close-on-exec: a write end inherited by any other child would keep the stage up.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for demo-stage";
        return;
    }
    std::vector<std::string> args = {kStageBinary, "--work", work->Path()};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // These pointers refer into args, which must stay unchanged until exec.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int log = open((*work / "stage.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid = fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on the copies, so these three survive exec while the originals
        // are closed.
        dup2(pipeFds[0], 0);
        dup2(log, 1);
        dup2(log, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(log);
    close(pipeFds[0]);
    input = pipeFds[1];
    const std::string envFile = *work / "stage.env";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Exists(envFile)) break;
        // A stage that exits early ends the wait at once. It has been reaped here, so pid is
        // cleared to keep End from signalling it.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    env = ReadEnvFile(envFile);
    if (env.empty())
        ADD_FAILURE() << "demo-stage did not come up:\n" << ReadFile(*work / "stage.out");
}

DemoStage::~DemoStage() { End(); }

// May be called again, as the destructor does: input and pid are then -1, and only the recorded
// ids are checked.
bool DemoStage::End() {
    std::vector<pid_t> pids = Pids();
    if (input >= 0) {
        close(input);
        input = -1;
    }
    // The stage gets 20 seconds to shut down by itself before it is killed.
    if (pid > 0 && !WaitGone(pid, 20)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
    bool gone = true;
    for (pid_t server : pids) gone = gone && !ProcessExists(server);
    return gone;
}

std::string DemoStage::Env(const std::string& key) const {
    auto found = env.find(key);
    return found == env.end() ? std::string() : found->second;
}

std::vector<std::string> DemoStage::MirrorUrls() const {
    std::istringstream words(Env("DEMO_STAGE_MIRRORS"));
    std::vector<std::string> urls;
    for (std::string url; words >> url;) urls.push_back(url);
    return urls;
}

bool DemoStage::Control(size_t index, const std::string& query) const {
    FetchOptions options;
    options.post = true;
    Fetch reply = DoFetch(
        Env("DEMO_STAGE_CONTROL") + "/__control/" + std::to_string(index) + "?" + query, options);
    return reply.status == 200;
}

std::vector<pid_t> DemoStage::Pids() const {
    std::istringstream words(Env("DEMO_STAGE_PIDS"));
    std::vector<pid_t> pids;
    for (long value; words >> value;) pids.push_back(static_cast<pid_t>(value));
    return pids;
}

const std::string& DemoStage::Work() const { return work->Path(); }

}  // namespace testsupport
