// What the verify-and-repair loop needs from the download besides its links: whether
// ranges still wait, and the download's own steps (starting a link, reporting the end).
#pragma once

#include "download/schedule/ILinkHost.h"
#include "platform/win32.h"

#include <cstdint>
#include <string>

class IVerifyHost : public ILinkHost {
public:
    // With the lock held.
    virtual bool RangesWaiting() const = 0;
    virtual void SetRepairUrl(const std::string& url) = 0;
    // Starts the transfer of a link stored in the link table; the lock must be held.
    virtual HRESULT BeginLink(LinkItem& link) = 0;
    // Without the lock.
    virtual int64_t FileSize() = 0;
    // The download was stopped or has already reported its end.
    virtual bool Concluded() = 0;
    virtual bool HasError() const = 0;
    // The counters for a report, as 32-bit values.
    virtual void Counters(int* done, int* all) = 0;
    // Ends the download with status 4 or 5 and its one notification; without the lock.
    virtual void EndDownload(int newStatus, int newError, int a, int b) = 0;

protected:
    ~IVerifyHost() = default;
};
