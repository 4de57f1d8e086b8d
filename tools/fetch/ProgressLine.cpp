/*
 * Turns a snapshot of a running download into one line of text. The object remembers the bytes and
 * time of the last measurement, so one instance should follow one download.
 */
#include "tools/fetch/ProgressLine.h"

#include <cstdio>
#include <set>

std::string ProgressLine::Format(const ProgressSnapshot& snapshot, uint64_t elapsedMs) {
    // A call within the same millisecond keeps the old speed, which avoids dividing by zero.
    if (elapsedMs > lastMs) {
        double instant = static_cast<double>(snapshot.downloaded - lastBytes) * 1000.0 /
                         static_cast<double>(elapsedMs - lastMs);
        // Later readings are smoothed: after 10 MiB/s, an instant 20 gives 0.7 * 10 + 0.3 * 20 =
        // 13.
        speed = lastMs == 0 ? instant : 0.7 * speed + 0.3 * instant;
        lastBytes = snapshot.downloaded;
        lastMs = elapsedMs;
    }
    int links = 0;
    std::set<std::string> mirrors;
    for (const auto& entry : snapshot.links) {
        if (entry.second.state != kLinkRunning) continue;
        ++links;
        // The set counts distinct URLs: two running links on one URL give links 2, mirrors 1.
        mirrors.insert(entry.second.url);
    }
    double percent = snapshot.total > 0 ? 100.0 * static_cast<double>(snapshot.downloaded) /
                                              static_cast<double>(snapshot.total)
                                        : 0.0;
    char text[200];
    snprintf(text, sizeof(text), "%5.1f%%  %8.1f / %.1f MiB  %7.2f MiB/s  links %d  mirrors %zu",
             percent, snapshot.downloaded / 1048576.0, snapshot.total / 1048576.0,
             speed / 1048576.0, links, mirrors.size());
    return text;
}
