// The make-manifest command line:
//   make-manifest [--version N] [--name RELEASE/FILE.exe] [-o OUT] FILE URL...
#pragma once

#include <string>
#include <vector>

namespace makemanifest {

constexpr size_t kMaxMirrors = 10;

struct ManifestOptions {
    std::string file;
    std::vector<std::string> urls;
    long long version = 1;
    std::string name;  // empty: taken from the first URL, else the file's base name
    std::string output;

    static bool Parse(int argc, char** argv, ManifestOptions* out, std::string* error);
    static const char* Usage();
    // The release name the manifest carries.
    std::string ReleaseName() const;
};

}  // namespace makemanifest
