/*
 * Runs a loop on its own thread that keeps a download's links busy. Each round joins ended links
 * without the lock, then makes one pass under it, where a link's state picks the action. A range
 * changes hands by adding a new link for the bytes still to fetch and then starting it. A pass
 * returns false once a range has no way on, which ends the loop; the final verification is called
 * even then.
 */
#include "download/schedule/Dispatcher.h"

#include "app/ILog.h"
#include "download/mirrors/MirrorUrl.h"
#include "download/schedule/SplitRule.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <system_error>

bool Dispatcher::Start() {
    try {
        thread = std::thread(&Dispatcher::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    WriteLog("Download_InitDownload : start download dispatch, thread(%d).\n",
             static_cast<int>(std::hash<std::thread::id>()(thread.get_id())));
    return true;
}

void Dispatcher::Join() {
    // A thread cannot join itself, so a call from the dispatch thread returns at once; after a
    // completed join nothing is joinable and a second call does nothing.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

void Dispatcher::Run() {
    WriteLog("Download_Dispatch Begining.\n");
    while (host.Running()) {
        // Sleep in slices so that Stop ends the thread at once.
        for (uint32_t slept = 0; slept < kPassIntervalMs && host.Running(); slept += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!host.Running()) break;
        // Stays outside Pass: joining with the lock held would hang if a link's thread needed that
        // lock to finish.
        host.JoinEndedLinks();
        if (!Pass()) break;
    }
    host.VerifyAtEnd();
    WriteLog("Download_Dispatch Endding.\n");
}

bool Dispatcher::Pass() {
    std::lock_guard<std::recursive_mutex> lock(host.Lock());
    LinkTable& links = host.Links();
    // Links added during this pass get ids from count upwards and are first looked at in the next
    // one. Adding to the map leaves references to existing links valid.
    int count = links.Count();
    uint32_t now = GetTickCount();
    for (int id = 0; id < count && host.Running(); ++id) {
        LinkItem& link = links.At(id);
        switch (link.state) {
            case kLinkFailed:
                if (link.pos <= link.end) {
                    if (!MoveFailed(link)) return false;
                } else {
                    // Nothing is left to fetch, as when Move has set end to pos - 1, so the
                    // failure needs no new link.
                    link.state = kLinkRetired;
                }
                break;
            case kLinkRunning:
                MoveStalled(link, now);
                break;
            case kLinkDone:
                TakeWork(link, now);
                break;
            default:
                break;
        }
    }
    host.StartWaitingWork();
    return true;
}

// Only [pos, end] goes to the new link, so bytes already written are kept. The attempt count
// travels with the range: one that starts at 0 can move five times, and the next failure ends the
// download.
bool Dispatcher::MoveFailed(LinkItem& link) {
    if (link.attempts >= kMaxRangeMoves) {
        WriteLog("Download_Dispatch : range moved too often, ID(%d).\n", link.id);
        FailForGood(link);
        return false;
    }
    MirrorPool& mirrors = host.Mirrors();
    // The failed URL is excluded as a recommendation, and the fallback is ruled out when the link
    // is already on it, so the range cannot return to the same URL.
    MirrorTarget target =
        mirrors.Choose(host.Links().Fastest(&link.url), !mirrors.IsFallback(link.url),
                       ExtractHost(link.url), kSwitchFailed);
    if (target.url.empty()) {
        FailForGood(link);
        return false;
    }
    LinkItem& replacement = host.Links().Add(target.url, link.pos, link.end, link.attempts + 1);
    // Fastest skips this state, so the old speed no longer recommends the mirror that failed.
    link.state = kLinkReplaced;
    host.StartLink(replacement);
    return true;
}

void Dispatcher::MoveStalled(LinkItem& link, uint32_t now) {
    if (host.NearlyDone()) return;
    if (host.Mirrors().IsFallback(link.url)) return;
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFF00 to 0x00001700
    // gives 6144 ms, a stall.
    if (now - link.lastTick < kStallMs) return;
    if (link.attempts >= kMaxRangeMoves || link.pos > link.end) return;
    MirrorTarget target = host.Mirrors().Choose(host.Links().Fastest(&link.url), true,
                                                ExtractHost(link.url), kSwitchStalled);
    if (!target.url.empty()) Move(link, target.url);
}

void Dispatcher::Move(LinkItem& link, const std::string& url) {
    WriteLog("Download_Dispatch : link stalled, ID(%d) (%s), moved to (%s).\n", link.id,
             ExtractHost(link.url).c_str(), url.c_str());
    // Added before end is changed, because the new range copies it: with pos 1000 and end 4999 the
    // new link gets [1000, 4999] and the old one ends at 999.
    LinkItem& replacement = host.Links().Add(url, link.pos, link.end, link.attempts + 1);
    // The stalled transfer keeps nothing more: its range now ends where it stopped. Its
    // last speed is long past and must not recommend its mirror for other ranges.
    link.end = link.pos - 1;
    link.state = kLinkRetired;
    link.speed = 0;
    host.StartLink(replacement);
}

void Dispatcher::TakeWork(LinkItem& finished, uint32_t now) {
    LinkTable& links = host.Links();
    int runningLinks = 0;
    for (auto& entry : links.All()) {
        if (entry.second.state == kLinkRunning) ++runningLinks;
    }
    if (runningLinks >= host.LinksPlanned()) return;
    // A planned range that waits comes before a part of a running one, on the mirror that
    // has just proved itself.
    PlannedRange waiting;
    if (host.TakeWaitingRange(&waiting)) {
        host.StartLink(links.Add(finished.url, waiting.start, waiting.end, 0));
        return;
    }
    LinkItem* victim = SplitRule::Victim(links.All(), now, finished.speed);
    if (victim == nullptr) return;
    MirrorPool& mirrors = host.Mirrors();
    const LinkItem* best = links.Fastest(&victim->url);
    // With no measured mirror but a fallback, the speed is unknown: 0 makes Plan halve the range
    // or leave it alone. Without a fallback the work lands on the finished link's mirror, hence
    // its speed.
    uint32_t newSpeed = best ? best->speed : mirrors.HasFallback() ? 0 : finished.speed;
    WorkPlan plan = SplitRule::Plan(*victim, newSpeed, now);
    if (plan.kind == WorkPlan::kNone) return;
    // A link that has gone quiet is moved as a stalled one is, only sooner.
    bool quiet = plan.kind == WorkPlan::kTakeOver && SplitRule::IsQuiet(*victim, now);
    if (quiet && victim->attempts >= kMaxRangeMoves) return;
    MirrorTarget target = mirrors.Choose(best, !mirrors.IsFallback(victim->url),
                                         ExtractHost(quiet ? victim->url : finished.url),
                                         quiet ? kSwitchStalled : kSwitchSplit);
    if (target.url.empty()) target.url = finished.url;
    if (quiet) {
        Move(*victim, target.url);
        return;
    }
    // Takes the victim's end before it is cut below: for [1000, 8999] split at 5000, the new link
    // gets [5000, 8999] and the victim stops at 4999.
    LinkItem& upper = links.Add(target.url, plan.at, victim->end, 0);
    if (plan.kind == WorkPlan::kTakeOver) {
        WriteLog(
            "Download_Dispatch : slow link, ID(%d) (%s), its rest taken over by ID(%d) (%s).\n",
            victim->id, ExtractHost(victim->url).c_str(), upper.id, ExtractHost(upper.url).c_str());
        // The speed is kept, unlike in Move: this victim was slow but not quiet, so its
        // measurement still counts.
        victim->state = kLinkRetired;
    }
    // No byte is fetched twice: the victim now ends just before the new range.
    victim->end = plan.at - 1;
    host.StartLink(upper);
}

void Dispatcher::FailForGood(LinkItem& link) {
    WriteLog("Download_Dispatch : download error fail , ID(%d).\n", link.id);
    size_t plain = link.url.find("http://");
    size_t path = link.url.find("/download/");
    if (plain != std::string::npos && path != std::string::npos && plain < path) {
        WriteLog("Download_Dispatch link :(%s).\n", ExtractHost(link.url).c_str());
    }
    host.FailForGood(link);
}
