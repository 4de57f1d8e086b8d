// The engine's end-game log lines name each link by its number and its mirror; the
// summary names the mirrors alone, as its lists of mirrors do.
#pragma once

#include "StageMirrors.h"

#include <string>

class EndGameLines {
public:
    // "slow link, ID(1) (h1), its rest taken over by ID(10) (h2)" reads "slow link on
    // h1 (kind), its rest taken over by h2 (kind)"; "moved to (URL)" names the URL's
    // mirror. Other lines stay as they are.
    static std::string Named(const std::string& line, const StageMirrors& stage);
};
