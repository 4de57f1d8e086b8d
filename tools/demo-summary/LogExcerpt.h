// The lines of an install log that explain a run: those whose text (after the time stamp)
// begins with one of a few prefixes, in the log's order. A line picked again and again in a
// row (one per mirror, say) is shown once with its count.
#pragma once

#include <functional>
#include <string>
#include <vector>

class LogExcerpt {
public:
    // At most `limit` lines; when more match, the last entry says how many were left out.
    // `shown` rewrites each picked line before repeats are counted.
    static std::vector<std::string> Select(
        const std::string& log, const std::vector<std::string>& prefixes, size_t limit,
        const std::function<std::string(const std::string&)>& shown = nullptr);
    // The text of a log line without its "HH:MM:SS :" stamp and line end.
    static std::string Text(const std::string& line);
};
