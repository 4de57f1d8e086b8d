// Share modes of the stand-in's own opens, across processes: every open of a file marks
// what it may do to the file and what it denies to others with shared open-file-
// description locks on bytes far beyond any file's end, and checks the marks of the other
// opens before it takes its own. The locks belong to the open itself, so they go with
// its last descriptor, also when a process ends without closing.
#pragma once

#include <string>

namespace platform::share {

enum Right : unsigned { kRead = 1, kWrite = 2, kDelete = 4, kAll = 7 };

// Checks the other opens of the file behind fd, then marks this open: it holds `rights`
// and lets others have `shared`. fd must be open for reading. False (with errno EBUSY)
// when another open denies one of `rights` or holds a right that `shared` lacks.
bool Take(int fd, unsigned rights, unsigned shared);

// Whether an open of path for `rights` that shares everything would be refused now.
// A path that does not open (missing, a symbolic link, unreadable) is never refused.
bool Refused(const std::string& path, unsigned rights);

}  // namespace platform::share
