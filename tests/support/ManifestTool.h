// Runs tools/make-manifest for tests that need the manifest of a real file.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The manifest XML of `file` with these mirror URLs; `options` are extra command-line words
// such as {"--version", "2"}. A failing tool fails the test and yields "".
std::string MakeManifest(const std::string& file, const std::vector<std::string>& urls,
                         const std::vector<std::string>& options = {});

}  // namespace testsupport
