/*
 * Turns the make-manifest command line into a ManifestOptions and works out the release name.
 * Parse collects the option values and positional arguments first, then checks the mirror list as
 * a whole. It works on a local copy, so the caller's options change only on success and a failure
 * leaves just the message. ReleaseName is evaluated later from the stored fields.
 */
#include "tools/make-manifest/ManifestOptions.h"

#include <cerrno>
#include <cstdlib>

namespace makemanifest {

namespace {

// The whole text must be one decimal number within the range of long long: "12x" and the empty
// string fail. A leading minus sign is accepted, as strtoll reads it.
bool ParseVersion(const std::string& text, long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = value;
    return true;
}

bool IsHttpUrl(const std::string& url) {
    for (const std::string scheme : {"http://", "https://"}) {
        if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0) return true;
    }
    return false;
}

}  // namespace

const char* ManifestOptions::Usage() {
    return "usage: make-manifest [--version N] [--name RELEASE/FILE.exe] [-o OUT] FILE URL...\n"
           "Writes the download manifest of FILE (size, MD5 of the file and of every 1 MiB\n"
           "chunk) with up to ten mirror URLs, to OUT or standard output.\n";
}

bool ManifestOptions::Parse(int argc, char** argv, ManifestOptions* out, std::string* error) {
    ManifestOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool takesValue = arg == "--version" || arg == "--name" || arg == "-o";
        // Checked before any branch advances i, so argv[++i] below stays inside the array. The
        // value is taken as it is, even if it begins with a dash.
        if (takesValue && i + 1 >= argc) {
            *error = "missing value for " + arg;
            return false;
        }
        if (arg == "--version") {
            if (!ParseVersion(argv[++i], &options.version)) {
                *error = std::string("bad --version: ") + argv[i];
                return false;
            }
        } else if (arg == "--name") {
            options.name = argv[++i];
        } else if (arg == "-o") {
            options.output = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            *error = "unknown option: " + arg;
            return false;
        } else {
            // A lone "-" also lands here, since the option test asks for more than one character.
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) {
        *error = "a file and at least one mirror URL are required";
        return false;
    }
    options.file = positional[0];
    options.urls.assign(positional.begin() + 1, positional.end());
    if (options.urls.size() > kMaxMirrors) {
        *error = "at most ten mirror URLs";
        return false;
    }
    for (const auto& url : options.urls) {
        if (!IsHttpUrl(url) || url.size() > 1039) {
            *error = "not an http:// or https:// URL of at most 1039 characters: " + url;
            return false;
        }
    }
    *out = options;
    return true;
}

std::string ManifestOptions::ReleaseName() const {
    if (!name.empty()) return name;
    const std::string marker = "/download/";
    size_t at = urls.empty() ? std::string::npos : urls[0].find(marker);
    if (at != std::string::npos && at + marker.size() < urls[0].size()) {
        return urls[0].substr(at + marker.size());
    }
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

}  // namespace makemanifest
