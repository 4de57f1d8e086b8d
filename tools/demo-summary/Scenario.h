// What a demo scenario is expected to end with, and which install-log lines tell its story.
#pragma once

#include <string>
#include <vector>

struct Scenario {
    std::string name;
    std::string story;             // one line for the reader
    std::string expected;          // the close record's install_status
    bool archiveExpected = false;  // the close record carries the log archive
    std::vector<std::string> logPrefixes;
    size_t logLimit = 0;

    // "demo", "dead" or "slow-tail"; false for any other name.
    static bool ByName(const std::string& name, Scenario* scenario);
};
