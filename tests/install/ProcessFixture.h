// Helpers for the tests that start real processes: stand-in scripts and the demo tools.
#pragma once

#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace installtest {

inline std::string DemoInstaller() {
    return std::string(CV_BINARY_DIR) + "/tools/demo-offline-installer/demo-offline-installer";
}

inline std::string DemoProduct() {
    return std::string(CV_BINARY_DIR) + "/tools/demo-product/demo-product";
}

inline void WriteScript(const std::string& path, const std::string& body) {
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

// The elevation prompt's stand-in: declined $DECLINES times (counted in $COUNT), then
// granted.
inline void WriteDecliningElevator(const std::string& path) {
    WriteScript(path,
                "n=$(cat \"$COUNT\" 2>/dev/null || echo 0)\necho $((n + 1)) > \"$COUNT\"\n"
                "[ \"$n\" -lt \"$DECLINES\" ] && exit 126\nexec \"$@\"\n");
}

// The demo installer at `path`, as a download leaves it: not executable.
inline void CopyDemoInstaller(const std::string& path) {
    std::ifstream in(DemoInstaller(), std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
    out.close();
    chmod(path.c_str(), 0644);
}

// Waits (generously) until the file exists and is not empty.
inline bool WaitForFile(const std::string& path, int seconds = 20) {
    for (int i = 0; i < seconds * 50; ++i) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && info.st_size > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Arguments recorded by the demo installer, each followed by a NUL byte.
inline std::vector<std::string> SplitNulList(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace installtest
