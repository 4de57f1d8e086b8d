#include "platform/base/ShareModes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform::share {

namespace {

// One byte per right that an open holds, and one per right it denies; far beyond the end
// of any real file, so no lock of file data is ever touched.
constexpr off_t kHoldsBase = static_cast<off_t>(1) << 62;
constexpr off_t kDeniesBase = kHoldsBase + 8;
constexpr unsigned kRights[] = {kRead, kWrite, kDelete};

off_t Byte(off_t base, unsigned right) {
    return base + (right == kRead ? 0 : right == kWrite ? 1 : 2);
}

struct flock Range(short type, off_t at) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = at;
    range.l_len = 1;
    return range;
}

// Another open holds a mark at that byte.
bool Marked(int fd, off_t at) {
    struct flock probe = Range(F_WRLCK, at);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    return probe.l_type != F_UNLCK;
}

bool Conflicts(int fd, unsigned rights, unsigned denied) {
    for (unsigned right : kRights) {
        if ((rights & right) && Marked(fd, Byte(kDeniesBase, right))) return true;
        if ((denied & right) && Marked(fd, Byte(kHoldsBase, right))) return true;
    }
    return false;
}

bool Mark(int fd, off_t at) {
    struct flock mark = Range(F_RDLCK, at);
    // A file system without these locks has no share modes.
    return fcntl(fd, F_OFD_SETLK, &mark) == 0 || errno == EINVAL || errno == ENOLCK;
}

// Checking and marking are one step for every opener of the file: the opens of two
// processes cannot both check before either marks.
class CheckGuard {
public:
    explicit CheckGuard(int fd) : fd(fd) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~CheckGuard() { flock(fd, LOCK_UN); }

private:
    int fd;
};

}  // namespace

bool Take(int fd, unsigned rights, unsigned shared) {
    const unsigned denied = ~shared & kAll;
    CheckGuard guard(fd);
    if (Conflicts(fd, rights, denied)) {
        errno = EBUSY;
        return false;
    }
    for (unsigned right : kRights) {
        if ((rights & right) && !Mark(fd, Byte(kHoldsBase, right))) return false;
        if ((denied & right) && !Mark(fd, Byte(kDeniesBase, right))) return false;
    }
    return true;
}

bool Refused(const std::string& path, unsigned rights) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool refused;
    {
        CheckGuard guard(fd);
        refused = Conflicts(fd, rights, 0);
    }
    close(fd);
    return refused;
}

}  // namespace platform::share
