// A small file system for tests of a full disk: a tmpfs mounted in a private mount
// namespace of one process, so the host never sees it.
#pragma once

namespace testsupport {

// Mounts a tmpfs of `size` (mount option text, such as "size=4m") on `folder`, seen only
// by the calling process and its children: "/" turns private first, so the mount cannot
// propagate back to the host. System calls only, so that it may run between fork and exec.
bool MountSmallFileSystem(const char* folder, const char* size);

// Whether this machine lets a process mount one at all (tried in a child process).
bool CanMountSmallFileSystem();

}  // namespace testsupport
