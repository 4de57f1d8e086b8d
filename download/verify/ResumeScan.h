// What a file left at the output path by an earlier run holds of the release. No record
// of the earlier run is kept or trusted: a chunk counts only by its digest. A file of
// another size holds nothing to keep and is not read; one that is the release (its whole
// digest matches, or each of its chunks matches) need not be downloaded at all.
#pragma once

#include "download/DownloadItem.h"

#include <atomic>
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
    // Reads the file at item.path once: its chunks, on as many threads as there are cores,
    // or its whole digest where the manifest has no digest for every chunk. A raised
    // cancel flag (checked per chunk) ends the scan with nothing kept.
    static ExistingFile Scan(const DownloadItem& item, const std::atomic<bool>* cancel);
};
