/*
 * Picks the lines of a log that begin with given prefixes and condenses them. Each line is
 * stripped to its text, matched, optionally rewritten, then either folded into the entry before
 * it, counted as left over or added. The counts become visible only after the whole log is read.
 */
#include "LogExcerpt.h"

#include <sstream>

namespace {

// The stamp is the first ten characters of "%02d:%02d:%02d : ": it ends in " :".
constexpr size_t kStampLength = 10;

bool HasStamp(const std::string& line) {
    // The length test comes first because the fixed positions after it would lie outside a shorter
    // line.
    return line.size() >= kStampLength && line[2] == ':' && line[5] == ':' &&
           line.compare(8, 2, " :") == 0;
}

}  // namespace

std::string LogExcerpt::Text(const std::string& line) {
    std::string text = HasStamp(line) ? line.substr(kStampLength) : line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::vector<std::string> LogExcerpt::Select(
    const std::string& log, const std::vector<std::string>& prefixes, size_t limit,
    const std::function<std::string(const std::string&)>& shown) {
    std::vector<std::string> picked;
    std::vector<size_t> times;
    std::string last;
    size_t more = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::string text = Text(line);
        bool wanted = false;
        for (const std::string& prefix : prefixes) wanted = wanted || text.rfind(prefix, 0) == 0;
        if (!wanted) continue;
        if (shown) {
            line = shown(line);
            text = Text(line);
        }
        // Repeats are compared without the stamp, and the first one's stamp is shown. This
        // precedes the limit test, so the last entry can still grow: with limit 2, A A B B C C
        // gives "A (2 times)", "B (2 times)" and "(2 more such lines)".
        if (more == 0 && !picked.empty() && text == last) {
            ++times.back();
            continue;
        }
        if (picked.size() >= limit) {
            ++more;
            continue;
        }
        last = text;
        while (!line.empty() && line.back() == '\r') line.pop_back();
        picked.push_back(line);
        times.push_back(1);
    }
    for (size_t i = 0; i < picked.size(); ++i)
        if (times[i] > 1) picked[i] += " (" + std::to_string(times[i]) + " times)";
    if (more > 0) picked.push_back("(" + std::to_string(more) + " more such lines)");
    return picked;
}
