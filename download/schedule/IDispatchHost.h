// What the dispatcher needs from the download it watches: the lock that guards the
// links and mirrors, the links and mirrors themselves, and the download's own steps
// (starting a link, failing for good, the final verification).
#pragma once

#include "download/schedule/ILinkHost.h"
#include "download/schedule/RangePlan.h"

class IDispatchHost : public ILinkHost {
public:
    // More than nine tenths of the file have been written.
    virtual bool NearlyDone() const = 0;
    virtual void StartLink(LinkItem& link) = 0;
    // The next planned range that waits for a free link.
    virtual bool TakeWaitingRange(PlannedRange* range) = 0;
    // Starts waiting repairs and ranges while fewer links hold a transfer than planned.
    virtual void StartWaitingWork() = 0;
    // Joins the threads of links whose transfer has ended; without the lock.
    virtual void JoinEndedLinks() = 0;
    // A range has nowhere left to go: the download stops running, with the link's
    // mirror and result as the failure.
    virtual void FailForGood(const LinkItem& link) = 0;
    // After the last pass: verifies and reports unless the download already ended.
    virtual void VerifyAtEnd() = 0;

protected:
    ~IDispatchHost() = default;
};
