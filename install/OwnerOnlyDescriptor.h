// Security attributes for a named object that only the running user may open: one
// entry granting that user everything, nothing inherited, nobody else. Another program
// of the same user (the elevated installer included) still opens it.
#pragma once

#include "platform/win32.h"

class OwnerOnlyDescriptor {
public:
    OwnerOnlyDescriptor();
    OwnerOnlyDescriptor(const OwnerOnlyDescriptor&) = delete;
    OwnerOnlyDescriptor& operator=(const OwnerOnlyDescriptor&) = delete;
    ~OwnerOnlyDescriptor();

    // Null when the user or the descriptor could not be had (see GetLastError then).
    LPSECURITY_ATTRIBUTES Attributes();

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{};
};
