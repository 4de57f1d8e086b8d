/*
 * Opens one regular file and serves positioned reads from it, inverting bytes where a corrupt
 * fault asks for it. Open must succeed before Read; it records the size that later bounds each
 * read, so data appended afterwards is not served. The file on disk is never changed, as the
 * corruption happens in the caller's buffer.
 */
#include "tools/mirror-server/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mirrorserver {

FileSource::~FileSource() {
    if (fd >= 0) close(fd);
}

bool FileSource::Open(const std::string& path, std::string* error) {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = path + ": " + std::strerror(errno ? errno : EINVAL);
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    // Only a read-ahead hint, so its result is not checked.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

long long FileSource::Read(uint64_t offset, char* buffer, size_t length,
                           const FaultSpec& fault) const {
    if (offset >= size) return 0;
    length = static_cast<size_t>(std::min<uint64_t>(length, size - offset));
    size_t done = 0;
    // pread may deliver less than asked or be interrupted, so it repeats. Zero here means the file
    // is now shorter than at Open.
    while (done < length) {
        ssize_t n = pread(fd, buffer + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (fault.kind == FaultSpec::Kind::Corrupt && fault.length > 0) {
        uint64_t from = std::max(offset, fault.offset);
        // The end is capped when offset plus length would overflow.
        uint64_t faultEnd =
            fault.length > UINT64_MAX - fault.offset ? UINT64_MAX : fault.offset + fault.length;
        // Offsets are file positions: a read of 50 bytes at 100 with a fault at 140 of length 20
        // inverts positions 140 to 149, which are buffer bytes 40 to 49.
        uint64_t to = std::min<uint64_t>(offset + done, faultEnd);
        for (uint64_t i = from; i < to; ++i)
            buffer[i - offset] = static_cast<char>(~buffer[i - offset]);
    }
    return static_cast<long long>(done);
}

}  // namespace mirrorserver
