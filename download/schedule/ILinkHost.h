// What the download's helpers share: the lock that guards the links and mirrors, the links
// and mirrors themselves, and whether the download still runs.
#pragma once

#include "download/schedule/LinkTable.h"
#include "download/schedule/MirrorPool.h"

#include <mutex>

class ILinkHost {
public:
    virtual std::recursive_mutex& Lock() = 0;
    virtual bool Running() const = 0;
    // With the lock held.
    virtual LinkTable& Links() = 0;
    virtual MirrorPool& Mirrors() = 0;
    virtual int LinksPlanned() const = 0;

protected:
    ~ILinkHost() = default;
};
