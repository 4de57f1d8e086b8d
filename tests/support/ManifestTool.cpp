#include "tests/support/ManifestTool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace testsupport {

namespace {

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
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return "";
    }
    std::string xml;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) xml.append(buffer, n);
    int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "make-manifest failed: " << command;
        return "";
    }
    return xml;
}

}  // namespace testsupport
