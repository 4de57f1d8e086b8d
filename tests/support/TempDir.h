// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Path() const { return path; }
    std::wstring WPath() const;
    // Path joined with a relative name.
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name;
    std::string old;
    bool had = false;
};

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// Bytes the file holds on disk (holes of a file written at offsets do not count).
long long AllocatedBytes(const std::string& path);
// A path as the wide text the system's file calls take.
std::wstring Wide(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace testsupport
