// Runs tools/share-probe: a second process that opens, writes, renames and deletes files
// through the stand-in's Win32 calls.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// The probe's path, for commands that run it themselves.
std::string ShareProbePath();
// What the probe printed: "ok" or "error N".
std::string RunShareProbe(const std::vector<std::string>& args);

// A probe that holds a file open (share-probe hold) until this object ends.
class HeldByProbe {
public:
    HeldByProbe(const std::string& path, const std::string& access, const std::string& share);
    HeldByProbe(const HeldByProbe&) = delete;
    HeldByProbe& operator=(const HeldByProbe&) = delete;
    ~HeldByProbe();

    // "held" once the handle is open, else what the probe printed.
    const std::string& Answer() const { return answer; }
    // Ends the probe without letting it close anything.
    void Kill();

private:
    pid_t pid = -1;
    int input = -1;
    std::string answer;
};

}  // namespace testsupport
