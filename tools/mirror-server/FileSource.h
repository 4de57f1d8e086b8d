// The one file a mirror process serves, read with positioned reads so that every connection
// can stream from its own offset without sharing a file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/mirror-server/FaultSpec.h"

namespace mirrorserver {

class FileSource {
public:
    FileSource() = default;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource();

    bool Open(const std::string& path, std::string* error);
    uint64_t Size() const { return size; }

    // Reads up to `length` bytes at `offset` into `buffer`; flips the bytes a corrupt fault
    // names. Returns the count read (short only at the end of the file), or -1 on error.
    long long Read(uint64_t offset, char* buffer, size_t length, const FaultSpec& fault) const;

private:
    int fd = -1;
    uint64_t size = 0;
};

}  // namespace mirrorserver
