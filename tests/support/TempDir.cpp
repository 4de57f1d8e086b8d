/*
 * Gives tests a folder and environment settings that last as long as an object, with small file
 * helpers beside them. The destructors undo what the constructors did.
 */
#include "tests/support/TempDir.h"

#include "platform/win32.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cvtest-XXXXXX").string();
    // mkdtemp creates the folder and writes the chosen name over the six X's in place, so
    // `pattern` holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal cannot throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::wstring TempDir::WPath() const { return std::filesystem::path(path).wstring(); }

ScopedEnv::ScopedEnv(const std::string& envName, const std::string& value) : name(envName) {
    if (const char* current = std::getenv(name.c_str())) {
        // Tells a variable that was set to "" from one that was not set, which is removed again at
        // the end.
        had = true;
        old = current;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had) {
        setenv(name.c_str(), old.c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

long long AllocatedBytes(const std::string& path) {
    struct stat info {};
    // st_blocks counts units of 512 bytes whatever the file system's block size: 8 blocks are 4096
    // bytes.
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_blocks) * 512 : 0;
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

std::wstring Wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace testsupport
