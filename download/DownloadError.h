// The download's last error. The numbering is fixed: value and name go into the
// statistics record.
#pragma once

#include <string>

enum DownloadError {
    NoError = 0,
    NoNeedDownload = 1,
    NeedUpdateDownload = 2,
    ConfigDownloadError = 3,
    ConfigLoadError = 4,
    ConfigLoadVersionError = 5,
    ConfigLoadFileSizeError = 6,
    ConfigLoadUrlSizeError = 7,
    ConfigLoadUrlError = 8,
    ConfigLoadHashSizeError = 9,
    ConfigLoadHashError = 10,
    DownloadCheckUrlError = 11,
    DownloadMallocError = 12,
    DownloadUrlCountError = 13,
    DownloadExeError = 14,
    DispatchSuccessError = 15,
    DispatchFailError = 16,
    DispatchTimeoutError = 17,
    RepairSuccessError = 18,
    RepairFailError = 19,
    RepairTimeoutError = 20,
    CheckHashError = 21,
};

// The name of a value, or its decimal number when it is outside the table.
std::string GetDownloadErrorName(int error);
