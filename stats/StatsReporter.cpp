#include "stats/StatsReporter.h"

#include <algorithm>

namespace {

std::mutex& TokenLock() {
    static std::mutex lock;
    return lock;
}

std::string& TokenText() {
    static std::string token;
    return token;
}

// The English name of the user's locale language, at most 31 characters.
std::string SystemLanguageName() {
    wchar_t name[32] = {0};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, name, 32) <= 0)
        return std::string();
    name[31] = L'\0';
    char narrow[128] = {0};
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr) <= 0)
        return std::string();
    return narrow;
}

}  // namespace

std::string GetStatsUserToken() {
    std::lock_guard<std::mutex> guard(TokenLock());
    return TokenText();
}

void SetStatsUserToken(const std::string& token) {
    std::lock_guard<std::mutex> guard(TokenLock());
    TokenText() = token;
}

StatsReporter::StatsReporter(const StatsReporterSettings& reporterSettings)
    : settings(reporterSettings), systemLanguage(SystemLanguageName()) {}

DWORD StatsReporter::Now() { return GetTickCount() / 1000; }

void StatsReporter::SetAppFrom(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    appFrom = text;
}

void StatsReporter::MarkInstallRequested() {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    installRequested = true;
}

void StatsReporter::MarkDownloadStart() {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    downloadStartTime = Now();
    downloadEnded = false;
    progressRate = 0;
}

void StatsReporter::UpdateProgress(int percent, int currentSpeed, int average, bool cdn) {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    // The furthest this download got: a page painted once the file is complete shows no
    // percentage, and must not take back what was reached.
    progressRate = std::max(progressRate, percent);
    speed = currentSpeed;
    averageSpeed = average;
    usingCdn = cdn;
}

void StatsReporter::MarkDownloadEnd(const DownloadOutcome& outcome) {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    // The download phase ends when the controller reports it, after its pause; the
    // controller's own download seconds are a different figure and stay its own.
    downloadEndTime = Now();
    download = outcome;
    downloadOk = outcome.ok;
    downloadEnded = true;
}

void StatsReporter::MarkInstallStart() {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    installStartTime = Now();
    installing = true;
}

void StatsReporter::MarkInstallEnd(const InstallOutcome& outcome) {
    std::lock_guard<std::mutex> guard(lock);
    if (closeTaken) return;
    installEndTime = Now();
    install = outcome;
    installOk = outcome.ok;
    showThankyou = outcome.showThankyou;
    installing = false;
}

void StatsReporter::SetExtraText(const std::string& key, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    extraTexts.emplace(key, text);
}

void StatsReporter::SetExtraNumber(const std::string& key, int number) {
    std::lock_guard<std::mutex> guard(lock);
    extraNumbers.emplace(key, number);
}

std::string StatsReporter::OutcomeWord() {
    std::lock_guard<std::mutex> guard(lock);
    return OutcomeWordLocked();
}

std::string StatsReporter::OutcomeWordLocked() {
    if (closeTaken) return closeOutcome;
    if (!installRequested) return "cancel";
    if (!downloadEnded) {
        downloadEndTime = Now();
        return "donwload_cancel";
    }
    if (installOk) return "success";
    if (installing) {
        installEndTime = Now();
        return uacDeclined ? "uac_cancel" : "install_cancel";
    }
    if (downloadOk) return "install_fail";
    return "downLoad_fail";
}

void StatsReporter::TakeCloseFiguresLocked() {
    if (closeTaken) return;
    closeOutcome = OutcomeWordLocked();
    if (downloadEndTime == 0) downloadEndTime = Now();
    closeTime = Now();
    closeTaken = true;
}

std::string StatsReporter::UserInfoJson() {
    std::lock_guard<std::mutex> guard(lock);
    return userInfoJson;
}
