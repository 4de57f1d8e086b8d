// The run's statistics: the milestones the controller and the install flow record, the
// two records built from them (start and close) and their sending.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/win32.h"
#include "stats/CJsonObject.h"
#include "stats/IWebStatsManager.h"
#include "stats/StatsTypes.h"

// The creation values, handed over by the controller.
struct StatsReporterSettings {
    std::string statsUrl;
    std::string uuid;
    std::string productId;  // the product key, sent as `id`
    std::string option;
    std::string source;
    std::string version;
    std::string logPath;  // "installEx.log" in the install log's folder
    std::string domain;
    std::string clientId;
    std::string appName;
    std::string mail;
    std::string installType;
    bool appIs64 = false;
    bool systemIs64 = false;
    bool silent = false;
};

// The arguments of one statistics post.
struct PostRequest {
    std::string baseUrl;
    std::string index;
    std::string jsonData;
    std::string uploadType;
    std::string filePath;  // attached only when it names an existing file
};

// The token of the user-information fetch, kept for the web page addresses.
std::string GetStatsUserToken();
void SetStatsUserToken(const std::string& token);

class StatsReporter {
public:
    explicit StatsReporter(const StatsReporterSettings& settings);
    StatsReporter(const StatsReporter&) = delete;
    StatsReporter& operator=(const StatsReporter&) = delete;

    void SetAppFrom(const std::string& appFrom);
    void MarkInstallRequested();
    void MarkDownloadStart();
    void UpdateProgress(int percent, int speed, int averageSpeed, bool usingCdn);
    void MarkDownloadEnd(const DownloadOutcome& outcome);
    void MarkInstallStart();
    void MarkInstallEnd(const InstallOutcome& outcome);
    // A key already present keeps its first value.
    void SetExtraText(const std::string& key, const std::string& text);
    void SetExtraNumber(const std::string& key, int number);

    // "cancel", "donwload_cancel", "success", "uac_cancel", "install_cancel",
    // "install_fail" or "downLoad_fail"; ends a cancelled phase now. Once the close report
    // has started, the word it took.
    std::string OutcomeWord();
    CJsonObject BuildApp();
    // Waits up to 30 s for the cookie step before the cookie members.
    CJsonObject BuildStartInstall();
    CJsonObject BuildCloseInstall(const CloseInfo& info);
    CJsonObject BuildFallbackUserInfo();
    // The whole record: user information, app, install.
    std::string BuildRecordDocument(const CJsonObject& install);

    // The reports. Each returns whether the endpoint accepted the record.
    bool SendStartReport();
    bool SendCloseReport(const CloseInfo& info);
    // The thread bodies: up to 10 attempts, 500 ms after each refused one. The start
    // record's retries also end once `stop` is set (the window is closing).
    bool SendStartReportWithRetries(const std::atomic<bool>* stop = nullptr);
    bool SendCloseReportWithRetries(const CloseInfo& info, const std::atomic<bool>* stop = nullptr);
    // The close thread's body: waits while a cookie step runs (30 s at most), then sends
    // the close record with retries.
    // Once `stop` is set, the waits, the retries and the transfer under way end.
    bool RunCloseReport(const std::atomic<bool>& cookieStepFinished, const CloseInfo& info,
                        const std::atomic<bool>* stop = nullptr);
    std::string FetchUserInfo();
    // The cookie step over the installation folder; the controller's flag is false
    // while the step runs.
    void CheckTokenChecker(const std::wstring& installPath, std::atomic<bool>& cookieStepFinished);
    void RunCookieStep(const std::string& dir);
    static bool PostRecord(const PostRequest& request);
    // "installEx.log" -> "installEx.zip": only the file name's extension changes.
    static std::string ZipPathFor(const std::string& logPath);

    static constexpr int kReportAttempts = 10;
    static constexpr DWORD kReportPauseMs = 500;
    static constexpr int kCookieWaitChecks = 60;
    static constexpr DWORD kCookieWaitPauseMs = 500;
    static constexpr int kRecordDataVersion = 4003;

    bool CookieStepDone() const { return cookieStepDone; }
    std::string UserInfoJson();

private:
    static DWORD Now();
    std::string OutcomeWordLocked();
    void TakeCloseFiguresLocked();
    void WaitForCookieStep() const;
    void AddCloseFailureMembers(CJsonObject& install, const std::string& outcome);
    void AddCloseMirrorMembers(CJsonObject& install);
    bool PostCloseWithArchive(const std::string& document, const std::string& outcome,
                              const std::string& logPath, bool keepArchive);
    WebStatsConfig WebConfig() const;

    std::mutex lock;
    const StatsReporterSettings settings;
    std::string systemLanguage;
    std::string appFrom;
    std::string userInfoJson;
    bool tokenEmpty = false;
    int cookieResult = 0;
    int cookieBits = 0;
    std::atomic<bool> cookieStepDone{false};
    bool installRequested = false;
    bool downloadEnded = false;
    bool downloadOk = false;
    bool installing = false;
    bool installOk = false;
    bool uacDeclined = false;
    bool showThankyou = false;
    DownloadOutcome download;
    InstallOutcome install;
    int progressRate = 0;
    int speed = 0;
    int averageSpeed = 0;
    bool usingCdn = false;
    DWORD startTime = 0;
    DWORD closeTime = 0;
    DWORD downloadStartTime = 0;
    DWORD downloadEndTime = 0;
    DWORD installStartTime = 0;
    DWORD installEndTime = 0;
    // Taken once, when the close report starts: the record describes the run as it stood
    // then, on every attempt, however long the user information takes to arrive.
    bool closeTaken = false;
    std::string closeOutcome;
    std::map<std::string, std::string> extraTexts;
    std::map<std::string, int> extraNumbers;
};
