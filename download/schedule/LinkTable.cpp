/*
 * Keeps the links in a map ordered by id and answers questions about them by walking it. Byte
 * counts come from start and pos, what a link has really written, so they stay right when the
 * dispatcher shortens or hands over a range.
 */
#include "download/schedule/LinkTable.h"

#include "app/ILog.h"
#include "platform/win32.h"

#include <algorithm>

LinkItem& LinkTable::Add(const std::string& url, int64_t start, int64_t end, int attempts) {
    LinkItem link;
    link.id = static_cast<int32_t>(links.size());
    link.url = url;
    link.start = link.pos = start;
    link.end = end;
    // All ticks start at the present, so a new link has the full stall time to receive its first
    // byte.
    link.lastTick = link.startTick = link.windowTick = GetTickCount();
    link.attempts = attempts;
    // The caller gets the entry in the map, not the local copy, so its later changes are seen by
    // everyone who walks the table.
    LinkItem& stored = links[link.id];
    stored = link;
    return stored;
}

bool LinkTable::AllEnded() const {
    for (auto& entry : links) {
        if (entry.second.handle != nullptr) {
            WriteLog("Download_CheckFinish : continue. now wait (%d).\n", entry.first);
            return false;
        }
        // A failed range waits for the dispatcher to move it.
        if (entry.second.state == kLinkFailed && entry.second.pos <= entry.second.end) return false;
    }
    return true;
}

int LinkTable::Busy() const {
    return static_cast<int>(std::count_if(links.begin(), links.end(), [](const auto& entry) {
        return entry.second.handle != nullptr;
    }));
}

const LinkItem* LinkTable::Fastest(const std::string* exclude) const {
    const LinkItem* best = nullptr;
    for (auto& entry : links) {
        const LinkItem& link = entry.second;
        if (link.state != kLinkRunning && link.state != kLinkRetired && link.state != kLinkDone) {
            continue;
        }
        if (exclude != nullptr && link.url == *exclude) continue;
        // A speed of 0 means nothing was measured, which is no recommendation.
        if (link.speed == 0) continue;
        if (best == nullptr || link.speed > best->speed) best = &link;
    }
    return best;
}

std::map<std::string, int64_t> LinkTable::BytesWrittenByUrl(int64_t start, int64_t end) const {
    std::map<std::string, int64_t> written;
    for (auto& entry : links) {
        const LinkItem& link = entry.second;
        // What a link wrote is [start, pos): its planned end says nothing after a move.
        int64_t from = std::max(link.start, start);
        int64_t to = std::min(link.pos - 1, end);
        // A link with start 0 and pos 150 counts 50 bytes towards [100, 199]: from 100 to 149.
        // Links on the same URL add up.
        if (to >= from) written[link.url] += to - from + 1;
    }
    return written;
}

double LinkTable::KilobytesWhere(const std::function<bool(const std::string&)>& test) const {
    double kilobytes = 0;
    for (auto& entry : links) {
        if (test(entry.second.url)) kilobytes += (entry.second.pos - entry.second.start) / 1024.0;
    }
    return kilobytes;
}
