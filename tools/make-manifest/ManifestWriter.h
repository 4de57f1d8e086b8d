// The download manifest XML: format version, file size and release name, the mirror list and
// the MD5 list (whole file first, then one per 1 MiB chunk).
#pragma once

#include <string>
#include <vector>

#include "tools/make-manifest/FileDigest.h"

namespace makemanifest {

struct ManifestContent {
    long long version = 1;
    std::string name;  // release folder and file name, e.g. "r1/setup.exe"
    std::vector<std::string> urls;
    FileDigest digest;
};

std::string WriteManifestXml(const ManifestContent& content);

}  // namespace makemanifest
