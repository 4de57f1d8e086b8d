// Asks the user-profile service who this machine's user is and keeps the answer (the
// service's data object with the date it was accepted) in memory and, when configured,
// in a Base64 cache file.
#pragma once

#include <boost/thread/thread.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stats/IWebStatsManager.h"

class CJsonObject;

class WebStatsManager : public IWebStatsManager,
                        public std::enable_shared_from_this<WebStatsManager> {
public:
    explicit WebStatsManager(const WebStatsConfig& config);
    WebStatsManager(const WebStatsManager&) = delete;
    WebStatsManager& operator=(const WebStatsManager&) = delete;
    ~WebStatsManager() override;

    bool Init() override;
    void SetLogCallback(WebStatsLogCallback callback) override;
    void OnRegister(const std::string& email) override;
    void StartCheckNewVersion() override;
    std::string GetUserInfoJson() override;
    bool IsAvailable() override;
    bool StopWorkers() override;
    bool IsIdle() override;
    std::string GetTokenId() override;
    int GetTokenFromCookies(const std::string& folder, int reserved, int* cookieBits) override;
    void StartTokenCheck() override;

    static constexpr const char* kCacheFileName = "65518339-F04A-4B70-839E-FD168961FDV1";
    // The request body for the user-profile service; values are escaped as JSON.
    static std::string BuildRequestBody(const WebStatsConfig& config);
    // "2026-Dec-13": four-digit year, English month abbreviation, two-digit day.
    static std::string TodayText();
    // Takes the user-profile service's answer: its data object, dated today, replaces the
    // cache unless the cached answer is of the same version and still recent.
    void AcceptUserInfo(const std::string& response, bool refresh);

private:
    struct Worker {
        boost::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    template <class... Args>
    void Log(const char* format, Args... args) const;
    void StartWorker(void (WebStatsManager::*body)(), bool recent);
    void CheckNewVersion(bool refresh);
    void CheckNewVersionBody() { CheckNewVersion(false); }
    void RegisterBody();
    // The browser-cookie lookup finds nothing on this system; the worker only ends.
    void TokenCheckBody() {}
    bool KeepCache(const CJsonObject& cache, int newVersion, bool refresh) const;
    void SetCache(const std::string& text);
    std::string CachePath() const;
    void LoadCacheFile();
    void WriteCacheFile();

    WebStatsConfig config;
    std::atomic<WebStatsLogCallback> logCallback{nullptr};
    std::string cacheJson;  // under the process-wide cache lock
    std::mutex workersLock;
    std::vector<Worker> workers;
    std::shared_ptr<std::atomic<bool>> recentFinished;
    std::string pendingEmail;
};
