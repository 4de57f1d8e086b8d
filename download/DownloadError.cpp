/*
 * Looks up the name of a download error by using its number as an index.
 */
#include "download/DownloadError.h"

namespace {

// The order must match DownloadError, which runs from 0 without gaps: entry 21 is CheckHashError.
// A value added there needs its name at the same position here.
const char* const kNames[] = {
    "NoError",
    "NoNeedDownload",
    "NeedUpdateDownload",
    "ConfigDownloadError",
    "ConfigLoadError",
    "ConfigLoadVersionError",
    "ConfigLoadFileSizeError",
    "ConfigLoadUrlSizeError",
    "ConfigLoadUrlError",
    "ConfigLoadHashSizeError",
    "ConfigLoadHashError",
    "DownloadCheckUrlError",
    "DownloadMallocError",
    "DownloadUrlCountError",
    "DownloadExeError",
    "DispatchSuccessError",
    "DispatchFailError",
    "DispatchTimeoutError",
    "RepairSuccessError",
    "RepairFailError",
    "RepairTimeoutError",
    "CheckHashError",
};

}  // namespace

std::string GetDownloadErrorName(int error) {
    if (error >= 0 && error < static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) {
        return kNames[error];
    }
    return std::to_string(error);
}
