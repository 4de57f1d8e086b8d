// The install-source marks a setup can carry in its own file name, e.g.
// clipvane_abc_def_20240426_xyz.exe: option "abc_def", source "xyz".
#pragma once

#include <string>

struct SetupFileMarks {
    std::string option, source;
    bool found = false;  // a numeric marker was seen: option and source replace the old ones
};

// Reads the marks from the running module's path. The texts go onto elevated command
// lines, so each part keeps only what KeepCommandSafeCharacters keeps (ASCII letters,
// digits, "-", "." and "_"); the parts are joined with "_", and a part left empty is
// dropped. A text that then begins with "-" or "." is dropped whole (and logged): it
// would read as a switch of its own.
SetupFileMarks ParseSetupFileName(const std::wstring& modulePath);
