// One run of the demo build of the setup as a real process, for end-to-end tests: a user
// of its own (home, registry, program files), stand-ins for the browser and the elevation
// prompt that record what they were asked, and the demo installer and product recording
// what they received. The process and everything it started form one process group that
// the object ends for sure.
#pragma once

#include "tests/support/ProcessRecord.h"

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class DemoStage;
class DesktopUserProcess;
class TempDir;

class SetupRun {
public:
    struct Options {
        std::string manifests;                   // resource folder; empty: the stage's version 1
        bool declineElevation = false;           // the prompt stand-in answers "declined"
        int installerStepMs = 40;                // time per tenth of the demo installer's progress
        std::map<std::string, std::string> env;  // extra settings
        std::string fileName;  // runs a copy of the setup saved under this name when set
    };

    static constexpr int kPrepareFailed = 125;

    SetupRun(const DemoStage& stage, const Options& options);
    SetupRun(const SetupRun&) = delete;
    SetupRun& operator=(const SetupRun&) = delete;
    ~SetupRun();  // ends the whole process group

    // `step` runs in the child between fork and exec (system calls only); false ends the
    // child with kPrepareFailed before the setup starts. Set before Start.
    void PrepareChild(std::function<bool()> step) { prepare = std::move(step); }
    // Starts the setup; again after it ended, with the same home, registry and folders.
    bool Start();
    // Ends the setup and everything it started with SIGKILL, as a crash or a power cut would.
    void KillNow();
    pid_t Pid() const { return pid; }
    bool Running();
    // Waits up to `seconds` for the setup to end; false when it did not (it keeps running).
    bool WaitExit(int seconds, int* exitCode = nullptr);
    // True when no process of the run's group is left (waits up to `seconds`).
    bool NothingLeft(int seconds);

    // The demo build saves a picture shortly after each page switch: waits until `count`
    // pictures of `page` exist, which also tells that the page is up.
    bool WaitPageShot(int page, int count, int seconds) const;
    int PageShots(int page) const;

    std::string LogPath() const;
    std::string Log() const;
    std::vector<std::string> InstallerArgs() const;
    std::vector<std::string> OpenedUrls() const;
    std::string ProductRecord() const;  // "" when the product never started
    std::string ElevationRecord() const;
    // The texts the setup gave the shell and process creation, one call each.
    ProcessRecord ProcessStarts() const;
    std::string ProgramFiles() const;
    std::string Home() const;
    std::string Shots() const;
    std::string Downloads() const;

private:
    std::unique_ptr<TempDir> dir;
    // Run as root, the setup stands for an elevated one: the product starts as the desktop
    // user, whom a process of "nobody" stands for.
    std::unique_ptr<DesktopUserProcess> desktopUser;
    std::vector<std::string> environment;
    pid_t pid = -1;
    bool exited = false;
    std::function<bool()> prepare;
    std::string binary;
};

// Polls `done` every 100 ms for up to `seconds`.
bool WaitUntil(const std::function<bool()>& done, int seconds);
// Log lines containing each of `needles`, in this order (each after the previous).
bool LinesInOrder(const std::string& log, const std::vector<std::string>& needles,
                  std::string* missing);

}  // namespace testsupport
