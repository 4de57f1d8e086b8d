// Runs tools/demo-stage for one test: the padded release, its manifests, the loopback
// mirrors and the statistics server. The stage ends (and takes every server with it) when
// the object goes, by the end of its input.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class TempDir;

class DemoStage {
public:
    // `options` are extra demo-stage arguments, e.g. {"--scenario", "dead"}. A stage that
    // does not come up fails the test.
    explicit DemoStage(const std::vector<std::string>& options);
    DemoStage(const DemoStage&) = delete;
    DemoStage& operator=(const DemoStage&) = delete;
    ~DemoStage();

    // A value of the stage's environment file ("" when absent).
    std::string Env(const std::string& key) const;
    const std::map<std::string, std::string>& Environment() const { return env; }
    std::vector<std::string> MirrorUrls() const;
    // Changes listed mirror `index` through the control listener, e.g. "fault=none".
    bool Control(size_t index, const std::string& query) const;
    // Process ids of the stage and its servers.
    std::vector<pid_t> Pids() const;
    const std::string& Work() const;
    // Ends the stage now; true when it and its servers are gone.
    bool End();

private:
    std::unique_ptr<TempDir> work;
    std::map<std::string, std::string> env;
    pid_t pid = -1;
    int input = -1;
};

// Reads a file of KEY='VALUE' lines as the shell would ('\'' inside quotes is a quote).
std::map<std::string, std::string> ReadEnvFile(const std::string& path);
// True while a process with this id exists and is no zombie.
bool ProcessExists(pid_t pid);

}  // namespace testsupport
