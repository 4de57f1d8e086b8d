/*
 * Rewrites log lines so that links appear under the stage's mirror labels instead of their numbers
 * and addresses. Named makes two passes through Replace, first for link mentions, then for the
 * targets of moves; other text is kept.
 */
#include "EndGameLines.h"

#include <regex>

namespace {

// A link by number and mirror, after ", " (the subject) or after a word.
const std::regex kLink(R"((, )?ID\(\d+\) \(([^()]*)\))");
const std::regex kMovedTo(R"(moved to \(([^()]*)\))");

template <class Name>
std::string Replace(const std::string& text, const std::regex& pattern, Name name) {
    // Text between matches is copied unchanged, and a line without a match comes back as it was.
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        out.append(last, text.cbegin() + it->position());
        out += name(*it);
        last = text.cbegin() + it->position() + it->length();
    }
    out.append(last, text.cend());
    return out;
}

}  // namespace

std::string EndGameLines::Named(const std::string& line, const StageMirrors& stage) {
    // A leading ", " is part of the match, so it is replaced by " on ".
    std::string named = Replace(line, kLink, [&](const std::smatch& link) {
        return (link[1].matched ? " on " : "") + stage.Label(link[2]);
    });
    return Replace(named, kMovedTo, [&](const std::smatch& moved) {
        std::string host = StageMirrors::HostOf(moved[1]);
        return "moved to " + stage.Label(host.empty() ? moved[1].str() : host);
    });
}
