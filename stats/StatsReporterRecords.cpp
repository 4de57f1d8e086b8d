// The two records' documents, member by member in the order the service expects.
#include "lang/Language.h"
#include "stats/StatsKeys.h"
#include "stats/StatsReporter.h"
#include "stats/StatsText.h"
#include "sysinfo/MachineId.h"
#include "sysinfo/WindowsVersion.h"

#include <thread>

using namespace statskey;

namespace {

const char* Edition(bool is64) { return is64 ? "x64" : "x86"; }

// The subtraction is unsigned and wraps at 2^32, so a start of 4294967290 and an end of 5 give 11.
// An end that lies before its start comes out negative, for example 97 after 100 gives -3, which
// DurationText then turns into empty text.
int32_t Seconds(DWORD end, DWORD start) { return static_cast<int32_t>(end - start); }

}  // namespace

// Copies appFrom under the lock and lets go before the rest, so the language, system version and
// machine id lookups run without holding up other threads. The settings are read without the lock.
CJsonObject StatsReporter::BuildApp() {
    std::string from;
    {
        std::lock_guard<std::mutex> guard(lock);
        from = appFrom;
    }
    CJsonObject app;
    app.Add(kLanguage, GetLanguageCode());
    app.Add(kSystemVersion, GetVersionLabel());
    app.Add(kId, settings.productId);
    app.Add(kType, Edition(settings.appIs64));
    app.Add(kVersion, settings.version);
    app.Add(kClientId, settings.clientId);
    app.Add(kAppName, settings.appName);
    app.Add(kAppFrom, from);
    app.Add(kMachineId, GetMachineId());
    return app;
}

// Stands in for the user_info member when the fetched text has none, so a record still carries the
// machine id and mail address.
CJsonObject StatsReporter::BuildFallbackUserInfo() {
    CJsonObject userInfo;
    userInfo.Add(kMachineId, GetMachineId());
    userInfo.Add(kMail, settings.mail);
    userInfo.Add(kTokenId, "");
    return userInfo;
}

// Polls the flag that RunCookieStep raises, for at most kCookieWaitChecks pauses, and returns
// nothing: after a time-out the caller goes on with the values it finds. Call it without the lock,
// because RunCookieStep needs that lock to store its result before it raises the flag.
void StatsReporter::WaitForCookieStep() const {
    for (int check = 0; check < kCookieWaitChecks && !cookieStepDone; ++check)
        Sleep(kCookieWaitPauseMs);
}

CJsonObject StatsReporter::BuildStartInstall() {
    CJsonObject install;
    install.Add(kDataVersion, int32_t(kRecordDataVersion));
    install.Add(kUuid, settings.uuid);
    install.Add(kOption, settings.option);
    install.Add(kSource, settings.source);
    install.Add(kSystemType, Edition(settings.systemIs64));
    install.Add(kLocaltime, LocalTimeText());
    install.Add(kInstallStatus, "start");
    install.Add(kInstallType, settings.installType);
    install.Add(kSilent, BoolText(settings.silent));
    // The wait has to come before the guard. With the lock already held, RunCookieStep could not
    // store its bits and this loop would run to its limit.
    WaitForCookieStep();
    std::lock_guard<std::mutex> guard(lock);
    // Bit 0 stands for the first cookie and bit 1 for the second, so a value of 2 reports "false"
    // here and "true" on the next member.
    install.Add(kHasMirnexCookie, BoolText((cookieBits & 1) != 0));
    install.Add(kHasLudrakeCookie, BoolText((cookieBits & 2) != 0));
    return install;
}

// Holds the lock from start to end so that the figures belong to one moment. The mutex is not
// recursive, so nothing called from here may lock it again; the two AddClose helpers rely on this
// guard instead of taking their own.
CJsonObject StatsReporter::BuildCloseInstall(const CloseInfo& info) {
    std::lock_guard<std::mutex> guard(lock);
    std::string outcome = OutcomeWordLocked();
    // A run closed before any download began has no download time.
    int32_t downloadSecond =
        downloadStartTime == 0 ? 0 : Seconds(downloadEndTime, downloadStartTime);
    // Each duration goes out twice, as a number and as text: 75 is sent as 75 and as "00:01:15".
    int32_t installSecond = Seconds(installEndTime, installStartTime);
    int32_t runSecond = Seconds(closeTime, startTime);

    CJsonObject out;
    out.Add(kDataVersion, int32_t(kRecordDataVersion));
    out.Add(kUuid, settings.uuid);
    out.Add(kOption, settings.option);
    out.Add(kSource, settings.source);
    out.Add(kSystemLanguage, systemLanguage);
    out.Add(kSystemType, Edition(settings.systemIs64));
    out.Add(kInstallStatus, outcome);
    out.Add(kLocaltime, LocalTimeText());
    out.Add(kAmazonDownload, BoolText(usingCdn));
    out.Add(kShowThankyou, BoolText(showThankyou));
    out.Add(kDownloadLastError, download.errorText);
    out.Add(kInstallLastError, install.errorText);
    out.Add(kDownloadSecond, downloadSecond);
    out.Add(kDownloadTimeString, DurationText(downloadSecond));
    out.Add(kInstallSecond, installSecond);
    out.Add(kInstallTimeString, DurationText(installSecond));
    out.Add(kAppRunSecond, runSecond);
    out.Add(kAppRuntimeString, DurationText(runSecond));
    out.Add(kProgressRate, int32_t(progressRate));
    out.Add(kSpeedString, SizeText(speed));
    out.Add(kAverageSpeedString, SizeText(averageSpeed));
    out.Add(kSpeed, int32_t(speed));
    out.Add(kAverageSpeed, int32_t(averageSpeed));
    out.Add(kAutoInstall, BoolText(info.autoInstall));
    out.Add(kRunApp, BoolText(info.runApp));
    out.Add(kAutoRunApp, BoolText(info.autoRunApp));
    // Left out when no elevated start was attempted, so a "false" in these members means a real
    // answer and not a missing one.
    if (info.uacKnown) {
        out.Add(kUacContine, BoolText(info.uacContinue));
        out.Add(kUacShow, BoolText(info.uacShown));
        out.Add(kUacDlgContine, BoolText(info.uacDialogContinue));
        out.Add(kUacDlgShow, BoolText(info.uacDialogShown));
    }
    // -1 is the default in CloseInfo and means there was no shell launch; any other value, 0
    // included, is reported.
    if (info.shellexeReturn != -1) out.Add(kShellexeReturn, int32_t(info.shellexeReturn));
    out.Add(kSilent, BoolText(settings.silent));
    // tokenEmpty is raised by FetchUserInfo when the service gave no token. The cookie step's
    // result code is added only in that case.
    out.Add(kUseCookiesToken, BoolText(tokenEmpty));
    if (tokenEmpty) out.Add(kUseCookiesTokenError, int32_t(cookieResult));
    out.Add(kHasMirnexCookie, BoolText((cookieBits & 1) != 0));
    out.Add(kHasLudrakeCookie, BoolText((cookieBits & 2) != 0));
    out.Add(kChangeInstallPath, BoolText(info.changeInstallPath));
    out.Add(kAddPlan, BoolText(info.addPlan));
    out.Add(kCreateDesktop, BoolText(info.createDesktop));
    // The count is kept as a double; the cast drops the fraction, so 1536.7 is sent as 1536.
    out.Add(kDownloadAmazomSizeKb, static_cast<int64_t>(download.cdnKilobytes));
    out.Add(kVersion, settings.version);
    out.Add(kRepairUseAmazom, BoolText(download.cdnForRepair));
    out.Add(kFailUseAmazom, BoolText(download.cdnForFail));
    out.Add(kTimeoutUseAmazom, BoolText(download.cdnForTimeout));
    out.Add(kSuccessUseAmazom, BoolText(download.cdnForSplit));
    out.Add(kRepairLink, download.repairLink);
    out.Add(kCloseWay, info.closeWay);
    // Gets the same outcome word that went into the install status, so the failure details cannot
    // disagree with it.
    AddCloseFailureMembers(out, outcome);
    AddCloseMirrorMembers(out);
    // Members whose names are supplied at run time follow the fixed ones, numbers before texts.
    for (const auto& entry : extraNumbers) out.Add(entry.first, int32_t(entry.second));
    for (const auto& entry : extraTexts) out.Add(entry.first, entry.second);
    return out;
}

// Compares the exact spelling of the outcome words, capital L included, as SendCloseReport does; a
// change to a word has to be made in both places. Other outcomes add nothing. The caller holds the
// lock.
void StatsReporter::AddCloseFailureMembers(CJsonObject& out, const std::string& outcome) {
    if (outcome == "downLoad_fail") {
        out.Add(kCurlError, int32_t(download.curlError));
        out.Add(kLastFailLink, download.lastFailLink);
        out.Add(kDetailFailureReason, FailureReasonText(download.errorCode, download.errorText));
    } else if (outcome == "install_fail") {
        // An installer failure has only a code and a text, joined as in "5 - access denied"; the
        // curl error and last link belong to downloads.
        out.Add(kDetailFailureReason, FailureReasonText(install.errorCode, install.errorText));
    }
}

// Each list is sent as an array of objects and again as one line of text. An empty list adds
// neither member. The caller holds the lock.
void StatsReporter::AddCloseMirrorMembers(CJsonObject& out) {
    if (!download.allMirrors.empty()) {
        out.Add(kAllUrlInfo, AllUrlInfo(download.allMirrors));
        out.Add(kAllUrlInfoStr, AllUrlSummary(download.allMirrors));
    }
    if (!download.usedMirrors.empty()) {
        out.Add(kUsedUrlInfo, UsedUrlInfo(download.usedMirrors));
        out.Add(kUsedUrlInfoStr, UsedUrlSummary(download.usedMirrors));
    }
}

// The fetched user information is the base of the document, and the app and install objects are
// added to it. Call it without the lock, since BuildApp takes it; both senders build the install
// object first, whose own guard has ended by then.
std::string StatsReporter::BuildRecordDocument(const CJsonObject& installObject) {
    CJsonObject document(UserInfoJson());
    CJsonObject probe;
    // Only an object contributes members.
    if (!document.IsEmpty() && document.ToString().front() != '{') document = CJsonObject();
    CJsonObject app = BuildApp();
    // The emptiness test comes first, so the lookup is made only on a document that has content.
    // An existing user_info is left as the service sent it.
    if (document.IsEmpty() || !document.Get("user_info", probe))
        document.Add("user_info", BuildFallbackUserInfo());
    app.Add(kInstallWay, "online");
    document.Add("app", app);
    document.Add("install", installObject);
    return document.ToString();
}
