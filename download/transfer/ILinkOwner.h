// What a range transfer needs from the download that owns its link: a place for the
// bytes it receives, whether to stop, and where to report its end.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstddef>

class ILinkOwner {
public:
    // Writes what belongs to the link's range at its position; returns the bytes taken
    // (fewer than size end the transfer).
    virtual size_t WriteLinkData(LinkItem& link, const char* data, size_t size) = 0;
    virtual bool ShouldAbortLink(const LinkItem& link) = 0;
    // The transfer ended with a libcurl result; badReply when the mirror did not answer
    // with the requested range.
    virtual void OnLinkEnded(LinkItem& link, int result, bool badReply) = 0;

protected:
    ~ILinkOwner() = default;
};
