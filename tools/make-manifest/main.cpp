// make-manifest: writes the download manifest of a file for the given mirror URLs.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/make-manifest/FileDigest.h"
#include "tools/make-manifest/ManifestOptions.h"
#include "tools/make-manifest/ManifestWriter.h"

using namespace makemanifest;

namespace {

// Written beside the target and renamed, so no half-written manifest is ever left behind.
bool WriteOutput(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    ManifestOptions options;
    std::string error;
    if (!ManifestOptions::Parse(argc, argv, &options, &error)) {
        std::cerr << "make-manifest: " << error << "\n" << ManifestOptions::Usage();
        return 2;
    }
    ManifestContent content;
    if (!FileDigest::Compute(options.file, &content.digest, &error)) {
        std::cerr << "make-manifest: " << error << "\n";
        return 1;
    }
    // The manifest carries the size as a signed 32-bit number, and an empty file is no download.
    if (content.digest.size == 0 || content.digest.size > 0x7fffffffULL) {
        std::cerr << "make-manifest: " << options.file << ": size " << content.digest.size
                  << " is not between 1 and 2147483647 bytes\n";
        return 1;
    }
    content.version = options.version;
    content.name = options.ReleaseName();
    content.urls = options.urls;
    std::string xml = WriteManifestXml(content);
    if (options.output.empty()) {
        std::cout << xml << std::flush;
        return std::cout ? 0 : 1;
    }
    if (!WriteOutput(options.output, xml)) {
        std::cerr << "make-manifest: cannot write " << options.output << "\n";
        return 1;
    }
    return 0;
}
