/*
 * Runs the probe program as a second process, either once for its printed answer or held over two
 * pipes while it keeps a file open. In the held form its first line of output becomes the answer,
 * and the object keeps the write end of its standard input, whose closing tells it to end.
 */
#include "tests/support/ShareProbe.h"

#include "tests/support/CommandRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace testsupport {

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::string ShareProbePath() { return CV_BINARY_DIR "/tools/share-probe/share-probe"; }

std::string RunShareProbe(const std::vector<std::string>& args) {
    std::string command = ShellQuote(ShareProbePath());
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    return Trimmed(RunCommand(command).output);
}

HeldByProbe::HeldByProbe(const std::string& path, const std::string& access,
                         const std::string& share) {
    int toProbe[2], fromProbe[2];
    if (pipe(toProbe) != 0) return;
    if (pipe(fromProbe) != 0) {
        close(toProbe[0]);
        close(toProbe[1]);
        return;
    }
    const std::string probe = ShareProbePath();
    pid = fork();
    if (pid == 0) {
        dup2(toProbe[0], 0);
        dup2(fromProbe[1], 1);
        // This copy of the write end must go, or the probe would never see its own input end.
        close(toProbe[1]);
        close(fromProbe[0]);
        execl(probe.c_str(), probe.c_str(), "hold", path.c_str(), access.c_str(), share.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toProbe[0]);
    close(fromProbe[1]);
    input = toProbe[1];
    FILE* output = fdopen(fromProbe[0], "r");
    char line[256] = {};
    // Blocks until the probe has printed its line, so the file's state is settled when the
    // constructor returns; a probe that ends silently leaves the answer empty.
    if (output != nullptr && std::fgets(line, sizeof line, output) != nullptr)
        answer = Trimmed(line);
    if (output != nullptr) std::fclose(output);
}

void HeldByProbe::Kill() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

HeldByProbe::~HeldByProbe() {
    // The input closes before the wait, since the probe holds on until then.
    if (input >= 0) close(input);
    if (pid > 0) waitpid(pid, nullptr, 0);
}

}  // namespace testsupport
