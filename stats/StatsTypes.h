// What the statistics reporter is told about a run: the download's mirrors and end,
// the installer's end and the window's state at closing.
#pragma once

#include "download/transfer/LinkItem.h"

#include <cstdint>
#include <string>
#include <vector>

// One download mirror as reported; filled from the downloader's mirror records.
struct MirrorReport {
    std::string url;
    bool valid = false;  // the file size it reported was consistent
    int pingMs = 0;
    std::string host;
    bool notFull = false;  // the mirror has capacity
    bool pingOk = false;
    int64_t expectedSize = 0;
    int64_t reportedSize = 0;
    int64_t kilobytes = 0;      // used mirrors only
    std::string switchReasons;  // used mirrors only: "repair,timeOut,..."
};

// The downloader's switch records (kind 0 repair, 1 time-out, 2 failure, 3 split) are
// reported as they are.

struct DownloadOutcome {
    std::vector<MirrorReport> allMirrors;
    std::vector<MirrorReport> usedMirrors;
    double cdnKilobytes = 0;
    bool ok = false;  // the downloader finished
    int errorCode = 0;
    std::string errorText;
    int curlError = 0;
    std::string lastFailLink;
    std::string repairLink;
    bool cdnForRepair = false;
    bool cdnForFail = false;
    bool cdnForTimeout = false;
    bool cdnForSplit = false;
};

// Adds each used mirror's switch reasons, each word once and followed by ",", and sets
// the outcome flag of every kind seen for a used mirror.
void ApplySwitchRecords(DownloadOutcome& outcome, const std::vector<SwitchRecord>& records);

struct InstallOutcome {
    bool ok = false;
    int errorCode = 0;
    std::string errorText;
    bool showThankyou = false;
};

// The controller's state when the window closes.
struct CloseInfo {
    bool autoInstall = false;
    bool runApp = false;
    bool autoRunApp = false;
    bool changeInstallPath = false;
    bool addPlan = true;
    bool createDesktop = true;
    int shellexeReturn = -1;  // -1: no shell launch
    std::string closeWay = "other";
    bool uacKnown = false;  // an elevated start was attempted
    bool uacShown = false;
    bool uacDialogShown = false;
    bool uacDialogContinue = false;
    bool uacContinue = false;
};
