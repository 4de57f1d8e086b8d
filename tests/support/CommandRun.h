// Runs a shell command for tests of our command-line tools: what it printed and how it
// ended.
#pragma once

#include <string>

namespace testsupport {

struct CommandRun {
    int exitCode = -1;   // -1 when it could not run or did not exit by itself
    std::string output;  // standard output, and whatever the command line sends there
};

CommandRun RunCommand(const std::string& command);
// text as one word of a shell command line.
std::string ShellQuote(const std::string& text);

}  // namespace testsupport
