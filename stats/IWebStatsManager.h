// The user-information keeper of the statistics code, used through a shared handle.
#pragma once

#include <memory>
#include <string>

struct WebStatsConfig {
    std::string appId;
    std::string appPlatform;  // "x64" or "x86"
    std::string email;
    std::string machineId;
    std::string domain;
    std::string cacheDir;  // ends with a separator; empty: no cache file at all
    bool writeCache = false;
    bool useTestServer = false;
};

// printf-style, as WriteLog.
using WebStatsLogCallback = void (*)(const char* format, ...);

class IWebStatsManager {
public:
    virtual ~IWebStatsManager() = default;
    virtual bool Init() = 0;
    virtual void SetLogCallback(WebStatsLogCallback callback) = 0;
    virtual void OnRegister(const std::string& email) = 0;
    virtual void StartCheckNewVersion() = 0;
    virtual std::string GetUserInfoJson() = 0;
    virtual bool IsAvailable() = 0;
    // Asks every worker to stop and lets it go without waiting.
    virtual bool StopWorkers() = 0;
    // No worker started, or the most recent one has ended; never blocks.
    virtual bool IsIdle() = 0;
    virtual std::string GetTokenId() = 0;
    virtual int GetTokenFromCookies(const std::string& folder, int reserved, int* cookieBits) = 0;
    virtual void StartTokenCheck() = 0;
};

// Null when the manager cannot be made.
std::shared_ptr<IWebStatsManager> CreateWebStatsManager(const WebStatsConfig& config);
