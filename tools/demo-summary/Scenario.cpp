/*
 * Holds a fixed table of demo runs, chosen by name: the ending each should have and the log
 * prefixes that illustrate it. The entry is built in a local and copied out at the end, so an
 * unknown name leaves the caller's object untouched.
 */
#include "Scenario.h"

bool Scenario::ByName(const std::string& name, Scenario* scenario) {
    Scenario s;
    s.name = name;
    if (name == "demo") {
        s.story = "left alone, the countdown installs from healthy, slow and dead mirrors";
        s.expected = "success";
        // These are compared character by character with the start of a log text, so their
        // spelling and spacing must stay as the log has them.
        s.logPrefixes = {"SetupDlg::OnBtnInstall", "Download_CheckDownload: Warring",
                         "Download_Dispatch : ",   "Download Finish Result",
                         "Begin install",          "Finish and Close Setup"};
        s.logLimit = 12;
    } else if (name == "dead") {
        s.story = "every mirror refuses; \"Try Again\" is pressed once, then the window is closed";
        s.expected = "downLoad_fail";
        // Only this scenario demands an attached archive; the others keep the default of false.
        s.archiveExpected = true;
        s.logPrefixes = {"SetupDlg::OnBtnInstall",          "Download_GetDownloadFileLenth",
                         "Download_CheckDownload: Warring", "Download_CheckDownload: Using Ama",
                         "Download_CheckDownload: ERROR",   "Error : BeginDownload",
                         "Download Finish Result",          "Download Failed."};
        s.logLimit = 24;
    } else if (name == "slow-tail") {
        s.story = "one listed mirror trickles; the end game takes its rest";
        s.expected = "success";
        // The longer "Download_Dispatch : " prefixes pick single events, where the demo scenario
        // takes each line of that group.
        s.logPrefixes = {"SetupDlg::OnBtnInstall",
                         "Download_Dispatch : slow link",
                         "Download_Dispatch : link stalled",
                         "Download_Dispatch : download error",
                         "Download_CheckFinish : Finish",
                         "Download Finish Result",
                         "Begin install"};
        s.logLimit = 12;
    } else {
        return false;
    }
    *scenario = s;
    return true;
}
