// What a file left at the output path by an earlier run holds of the release. No record
// of the earlier run is kept or trusted: a chunk counts only by its digest. A file of
// another size holds nothing to keep, and one that is the release (by the one rule of
// ChunkVerifier) need not be downloaded at all.
#pragma once

#include "download/DownloadItem.h"

#include <vector>

struct ExistingFile {
    bool present = false;
    bool release = false;
    // Per chunk: its digest matches. Empty when nothing can be kept.
    std::vector<bool> kept;

    int KeptCount() const;
};

class ResumeScan {
public:
    // Reads the file at item.path as far as needed: the whole digest, and only when that
    // does not match and the size is the release's, the digest of every chunk.
    static ExistingFile Scan(const DownloadItem& item);
};
