/*
 * Runs a loop on its own thread that repairs the download's plan while the links transfer. Run
 * calls Pass at intervals, and Pass acts on each link by its state, under the owner's fileLock.
 * Work moves by adding a link that starts at the old link's pos, so bytes already received are not
 * fetched again. Once running is false or Pass gives up, FinalCheck verifies the file and reports
 * the end, unless the download was cancelled or has already ended.
 */
#include "download/Dispatcher.h"

#include "app/ILog.h"
#include "download/DownloaderCurl.h"
#include "download/MirrorUrl.h"

#include <algorithm>
#include <chrono>
#include <functional>

void Dispatcher::Start() {
    thread = std::thread(&Dispatcher::Run, this);
    WriteLog("Download_InitDownload : start download dispatch, thread(%d).\n",
             static_cast<int>(std::hash<std::thread::id>()(thread.get_id())));
}

void Dispatcher::Join() {
    // A thread cannot join itself, so a call that arrives on the dispatch thread returns without
    // waiting.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void Dispatcher::Run() {
    WriteLog("Download_Dispatch Begining.\n");
    while (owner.running) {
        // Sleep in slices so that Stop ends the thread at once.
        for (uint32_t slept = 0; slept < kPassIntervalMs && owner.running; slept += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!owner.running) break;
        if (!Pass()) break;
    }
    FinalCheck();
    WriteLog("Download_Dispatch Endding.\n");
}

bool Dispatcher::Pass() {
    // The helpers called below reach BeginDownloadItem, which takes fileLock again on this thread;
    // this works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(owner.fileLock);
    // The count is taken before the loop, so links added by this pass are first looked at in the
    // next one. Ids must run from 0 without gaps, or at() throws.
    int count = static_cast<int>(owner.links.size());
    uint32_t now = GetTickCount();
    for (int id = 0; id < count && owner.running; ++id) {
        LinkItem& link = owner.links.at(id);
        switch (link.state) {
            case kLinkFailed:
                // end is inclusive: pos equal to end still leaves one byte to fetch, while pos
                // beyond end means the range was complete despite the failure.
                if (link.pos <= link.end) {
                    if (!MoveFailed(link)) return false;
                } else {
                    link.state = kLinkRetired;
                }
                break;
            case kLinkRunning:
                MoveStalled(link, now);
                break;
            case kLinkDone:
                // The finished link stays in kLinkDone and so asks for a split again on later
                // passes; the limits in SplitFor decide whether one happens.
                SplitFor(link);
                break;
            default:
                break;
        }
    }
    return true;
}

bool Dispatcher::MoveFailed(LinkItem& link) {
    if (link.attempts >= DownloaderCurl::kMaxRangeMoves) {
        WriteLog("Download_Dispatch : range moved too often, ID(%d).\n", link.id);
        FailForGood(link);
        return false;
    }
    std::string target = owner.GetBestURL(&link.url);
    if (target.empty() && owner.cdnFallback.valid && !owner.IsFallbackUrl(link.url)) {
        target = owner.cdnFallback.url;
        owner.usingCdn = true;
        owner.switchInfo.push_back({ExtractHost(link.url), 2});
    }
    if (target.empty()) {
        FailForGood(link);
        return false;
    }
    // The count of moves travels with the range, not the link, so kMaxRangeMoves limits a range
    // however many links have carried it.
    LinkItem& replacement = owner.NewLink(target, link.pos, link.end, link.attempts + 1);
    link.state = kLinkReplaced;
    owner.BeginDownloadItem(replacement);
    return true;
}

void Dispatcher::MoveStalled(LinkItem& link, uint32_t now) {
    // Past nine tenths a stalled link is left alone: of 1000 bytes, 900 still allow a move and 901
    // do not.
    if (owner.total > 0 && owner.downloaded * 10 > owner.total * 9) return;
    if (owner.IsFallbackUrl(link.url)) return;
    // The unsigned difference stays right when the tick count wraps: lastTick 4294967200 and now
    // 5904 give 6000, which counts as a stall.
    if (now - link.lastTick < kStallMs) return;
    if (link.attempts >= DownloaderCurl::kMaxRangeMoves || link.pos > link.end) return;
    std::string target = owner.GetBestURL(&link.url);
    // Unlike a failed link, a stalled one without another mirror keeps running, since it may still
    // recover.
    if (target.empty()) {
        if (!owner.cdnFallback.valid) return;
        target = owner.cdnFallback.url;
        owner.usingCdn = true;
        owner.switchInfo.push_back({ExtractHost(link.url), 1});
    }
    WriteLog("Download_Dispatch : link stalled, ID(%d), moved to (%s).\n", link.id, target.c_str());
    // The new link must be made before link.end is cut, as it takes over the old end: pos 500 and
    // end 999 give it 500 to 999 and leave the old link an empty range ending at 499.
    LinkItem& replacement = owner.NewLink(target, link.pos, link.end, link.attempts + 1);
    // The stalled transfer keeps nothing more: its range now ends where it stopped.
    link.end = link.pos - 1;
    link.state = kLinkRetired;
    owner.BeginDownloadItem(replacement);
}

void Dispatcher::SplitFor(LinkItem& finished) {
    int runningLinks = 0;
    LinkItem* victim = nullptr;
    for (auto& entry : owner.links) {
        LinkItem& link = entry.second;
        if (link.state != kLinkRunning) continue;
        ++runningLinks;
        int64_t remaining = link.end - link.pos;
        if (remaining > 0 && (victim == nullptr || remaining > victim->end - victim->pos)) {
            victim = &link;
        }
    }
    if (runningLinks >= owner.linksPlanned || victim == nullptr) return;
    int64_t remaining = victim->end - victim->pos;
    // As end is inclusive, a remaining of 511999 stands for 512000 bytes, which is still too
    // little to split.
    if (remaining <= kMinSplitRemaining) return;
    const LinkItem* best = owner.GetBestLink(&victim->url);
    std::string target = best ? best->url : std::string();
    uint32_t targetSpeed = best ? best->speed : 0;
    if (target.empty() && owner.cdnFallback.valid) {
        target = owner.cdnFallback.url;
        owner.usingCdn = true;
        owner.switchInfo.push_back({ExtractHost(finished.url), 3});
    }
    // With this address or the fallback, targetSpeed stays 0 and the range is halved.
    if (target.empty()) target = finished.url;
    // With pos 1000000, end 5000000 and speeds 300 and 100, the victim keeps 3000000 bytes up to
    // 3999999 and the new link takes 4000000 to 5000000.
    int64_t splitAt = victim->pos + SplitShare(remaining, victim->speed, targetSpeed);
    LinkItem& upper = owner.NewLink(target, splitAt, victim->end, 0);
    // No byte is fetched twice: the victim now ends just before the new range.
    victim->end = splitAt - 1;
    owner.BeginDownloadItem(upper);
}

int64_t Dispatcher::SplitShare(int64_t remaining, uint32_t victimSpeed, uint32_t newSpeed) {
    // Both parts should end together: the victim keeps the share its speed can carry. With
    // a speed unknown the range is halved.
    if (victimSpeed == 0 || newSpeed == 0) return remaining / 2;
    double share = static_cast<double>(victimSpeed) / (static_cast<double>(victimSpeed) + newSpeed);
    int64_t kept = static_cast<int64_t>(static_cast<double>(remaining) * share);
    return std::min(std::max<int64_t>(kept, 1), remaining - 1);
}

void Dispatcher::FailForGood(LinkItem& link) {
    WriteLog("Download_Dispatch : download error fail , ID(%d).\n", link.id);
    owner.running = false;
    size_t plain = link.url.find("http://");
    size_t path = link.url.find("/download/");
    if (plain != std::string::npos && path != std::string::npos && plain < path) {
        WriteLog("Download_Dispatch link :(%s).\n", ExtractHost(link.url).c_str());
    }
    owner.error = owner.repairing ? RepairFailError : DispatchFailError;
    owner.curlError = link.result;
    owner.failedUrl = link.url;
}

void Dispatcher::FinalCheck() {
    {
        std::lock_guard<std::recursive_mutex> lock(owner.fileLock);
        if (owner.cancelled || owner.endReported || owner.status == kDownloadFinished) return;
    }
    // The hash is checked without fileLock, so the counters are read under the lock again
    // afterwards.
    int result = owner.CheckHash();
    int downloaded, total;
    {
        std::lock_guard<std::recursive_mutex> lock(owner.fileLock);
        downloaded = static_cast<int>(owner.downloaded);
        total = static_cast<int>(owner.total);
    }
    if (result == 1) {
        owner.EndDownload(kDownloadFinished, -1, downloaded, total);
        return;
    }
    WriteLog("Download_Dispatch : CheckHash download failed.\n");
    // An error set earlier, as by FailForGood, is the cause and must survive: -1 leaves it in
    // place, and CheckHashError is passed only when none was set.
    owner.EndDownload(kDownloadFailed, owner.error == NoError ? CheckHashError : -1, downloaded,
                      total);
}
