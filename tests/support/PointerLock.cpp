#include "tests/support/PointerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

PointerLock::PointerLock() {
    fd = open("/tmp/clipvane-tests-pointer.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // Anyone may take the lock after us, whoever made the file.
    fchmod(fd, 0666);
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

PointerLock::~PointerLock() {
    if (fd >= 0) close(fd);
}

}  // namespace testsupport
