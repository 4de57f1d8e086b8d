/*
 * Mounts a tmpfs inside a mount namespace of the calling process, and tries the same in a forked
 * child to learn whether the machine permits it.
 */
#include "tests/support/SmallFileSystem.h"

#include "tests/support/TempDir.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testsupport {

bool MountSmallFileSystem(const char* folder, const char* size) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", folder, "tmpfs", 0, size) == 0;
}

bool CanMountSmallFileSystem() {
    TempDir probe;
    const std::string folder = probe.Path();
    const pid_t child = fork();
    // Only the child enters the new namespace, so the test process keeps its own view and the
    // trial mount vanishes with the child.
    if (child == 0) _exit(MountSmallFileSystem(folder.c_str(), "size=64k") ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
