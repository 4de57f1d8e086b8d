// Resource replacements from the files of one folder.
#pragma once

#include <string>

// Each file named "<type>-<id>" with an optional extension replaces that resource for the
// rest of the process ("string" stands for the string type). Other files are skipped.
// Returns how many resources were replaced, or -1 with `error` when the folder cannot be read.
int LoadResourceFolder(const std::string& folder, std::string* error);

// The resource type and id a file name stands for; false for any other name.
bool ParseResourceFileName(const std::string& name, std::string* type, unsigned* id);
