// Tests that move the real pointer of the shared test display take turns: two of them
// at once would move it under each other. A machine-wide lock file, held while the
// object lives (and dropped by the system should the test program die).
#pragma once

namespace testsupport {

class PointerLock {
public:
    PointerLock();
    PointerLock(const PointerLock&) = delete;
    PointerLock& operator=(const PointerLock&) = delete;
    ~PointerLock();

private:
    int fd = -1;
};

}  // namespace testsupport
