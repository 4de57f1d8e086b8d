// A process of the desktop user, standing for its shell: what an elevated setup looks for
// to start the product as that user. It ends with the object, or with the test program.
#pragma once

#include <sys/types.h>

namespace testsupport {

class DesktopUserProcess {
public:
    explicit DesktopUserProcess(uid_t uid);
    DesktopUserProcess(const DesktopUserProcess&) = delete;
    DesktopUserProcess& operator=(const DesktopUserProcess&) = delete;
    ~DesktopUserProcess();

private:
    pid_t pid;
};

}  // namespace testsupport
