/*
 * Builds one shell command from separately quoted words, runs it and hands back the tool's output.
 */
#include "tests/support/ManifestTool.h"

#include "tests/support/CommandRun.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Wraps a word in single quotes for the shell. A quote inside closes, escapes and reopens them, so
// it's becomes 'it'\''s', and an empty word still counts as an argument.
std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string MakeManifest(const std::string& file, const std::vector<std::string>& urls,
                         const std::vector<std::string>& options) {
    std::string command = Quote(CV_BINARY_DIR "/tools/make-manifest/make-manifest");
    for (const auto& option : options) command += " " + Quote(option);
    command += " " + Quote(file);
    for (const auto& url : urls) command += " " + Quote(url);
    CommandRun run = RunCommand(command);
    if (run.exitCode != 0) {
        ADD_FAILURE() << "make-manifest failed: " << command;
        return "";
    }
    return run.output;
}

}  // namespace testsupport
