/*
 * Asks a web service for the user information and keeps the answer as JSON in a cache guarded by a
 * process-wide lock, with an optional base64 copy on disk. Construction loads the file; a later
 * answer passes AcceptUserInfo, which replaces the cache only if KeepCache finds it outdated. Work
 * runs on threads that hold the manager alive, and callers poll IsIdle before they read the
 * result. A failed request leaves the cached text in place.
 */
#include "stats/WebStatsManager.h"

#include <boost/date_time/gregorian/gregorian.hpp>

#include <cjson/cJSON.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <iterator>
#include <sstream>

#include "app/AnsiText.h"
#include "app/ProductConfig.h"
#include "download/verify/Md5Digest.h"
#include "net/TransferPolicy.h"
#include "stats/Base64.h"
#include "stats/CJsonObject.h"
#include "stats/HttpPost.h"
#include "platform/win32.h"

namespace {

// Shared by every manager of the process.
std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

// Separate from the cache lock so that disk access does not block readers of the cache. The load
// and write functions take the two one after the other and do not hold both, which rules out a
// deadlock between them.
std::mutex& FileLock() {
    static std::mutex lock;
    return lock;
}

// Lets cJSON add the quotes and escapes, so a"b becomes "a\"b". If cJSON cannot allocate, the
// result is an empty JSON string and the request body stays well formed.
std::string JsonString(const std::string& value) {
    cJSON* item = cJSON_CreateString(value.c_str());
    char* printed = item ? cJSON_PrintUnformatted(item) : nullptr;
    std::string text = printed ? printed : "\"\"";
    cJSON_free(printed);
    cJSON_Delete(item);
    return text;
}

int ApiVersion(const CJsonObject& doc) {
    int32_t version = 0;
    doc.Get("api_version", version);
    return version;
}

// Days since the date text, or a negative value when it does not parse.
bool DaysSince(const std::string& text, long& days) {
    // The parser throws on malformed text; that becomes false here and leaves days untouched.
    try {
        boost::gregorian::date then = boost::gregorian::from_simple_string(text);
        if (then.is_special()) return false;
        days = (boost::gregorian::day_clock::local_day() - then).days();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The manager has to be owned by a shared_ptr, because StartWorker calls shared_from_this. A
// constructor that throws gives null, which the callers test for.
std::shared_ptr<IWebStatsManager> CreateWebStatsManager(const WebStatsConfig& config) {
    try {
        return std::make_shared<WebStatsManager>(config);
    } catch (const std::exception&) {
        return nullptr;
    }
}

WebStatsManager::WebStatsManager(const WebStatsConfig& webConfig) : config(webConfig) {
    LoadCacheFile();
}

WebStatsManager::~WebStatsManager() {
    // A worker keeps the manager alive while it runs, so none is running here; one of
    // them may be the thread that is releasing the manager.
    for (Worker& worker : workers) worker.thread.detach();
}

template <class... Args>
void WebStatsManager::Log(const char* format, Args... args) const {
    // Works on a copy, so the pointer that is tested is also the one that is called.
    WebStatsLogCallback callback = logCallback;
    if (callback != nullptr) callback(format, args...);
}

bool WebStatsManager::Init() { return true; }

void WebStatsManager::SetLogCallback(WebStatsLogCallback callback) { logCallback = callback; }

bool WebStatsManager::IsAvailable() { return true; }

std::string WebStatsManager::GetUserInfoJson() {
    std::lock_guard<std::mutex> guard(CacheLock());
    return cacheJson;
}

// The guard ends before the file is written, because WriteCacheFile takes the same lock through
// GetUserInfoJson and would otherwise deadlock.
void WebStatsManager::SetCache(const std::string& text) {
    {
        std::lock_guard<std::mutex> guard(CacheLock());
        cacheJson = text;
    }
    if (config.writeCache) WriteCacheFile();
}

// Gives empty text when the cache has no user_info or no token; FetchUserInfo takes that as a
// missing token.
std::string WebStatsManager::GetTokenId() {
    CJsonObject cache(GetUserInfoJson()), userInfo;
    std::string token;
    if (cache.Get("user_info", userInfo)) userInfo.Get("token_id", token);
    return token;
}

int WebStatsManager::GetTokenFromCookies(const std::string&, int, int*) { return 0; }

// The thread holds a shared pointer to the manager, so the manager outlives its last running
// worker. With recent set, this worker becomes the one IsIdle watches.
void WebStatsManager::StartWorker(void (WebStatsManager::*body)(), bool recent) {
    // Shared between the thread and the list, because StopWorkers may drop the list entry while
    // the thread is still running and about to set the flag.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<WebStatsManager> self = shared_from_this();
    boost::thread thread([self, body, finished] {
        (self.get()->*body)();
        *finished = true;
    });
    std::lock_guard<std::mutex> guard(workersLock);
    workers.push_back(Worker{std::move(thread), finished});
    if (recent) recentFinished = finished;
}

void WebStatsManager::StartCheckNewVersion() {
    StartWorker(&WebStatsManager::CheckNewVersionBody, true);
}

// Not marked as recent, so IsIdle does not wait for it.
void WebStatsManager::StartTokenCheck() { StartWorker(&WebStatsManager::TokenCheckBody, false); }

// A worker body takes no argument, so the address is handed over through pendingEmail. After two
// quick calls both workers may read the later address.
void WebStatsManager::OnRegister(const std::string& email) {
    {
        std::lock_guard<std::mutex> guard(workersLock);
        pendingEmail = email;
    }
    StartWorker(&WebStatsManager::RegisterBody, false);
}

// Changes only a cache that already has a user_info object; otherwise the address is dropped. The
// edited object is put back into the cached document before that is stored.
void WebStatsManager::RegisterBody() {
    std::string email;
    {
        std::lock_guard<std::mutex> guard(workersLock);
        email = pendingEmail;
    }
    CJsonObject cache(GetUserInfoJson()), userInfo;
    if (!cache.Get("user_info", userInfo)) return;
    if (!userInfo.Replace("email", email)) userInfo.Add("email", email);
    if (cache.Replace("user_info", userInfo)) SetCache(cache.ToString());
}

// Does not wait for the threads. An interrupted boost thread stops only at an interruption point,
// so a worker may go on for a while after this returns. Dropping recentFinished makes IsIdle true
// at once.
bool WebStatsManager::StopWorkers() {
    std::lock_guard<std::mutex> guard(workersLock);
    for (Worker& worker : workers) {
        worker.thread.interrupt();
        worker.thread.detach();
    }
    workers.clear();
    recentFinished.reset();
    return true;
}

// No flag means that no check was started or that the workers were stopped; both count as idle.
bool WebStatsManager::IsIdle() {
    std::lock_guard<std::mutex> guard(workersLock);
    return recentFinished == nullptr || *recentFinished;
}

// The values go through JsonString, so quotes or backslashes in them cannot break the hand-built
// object.
std::string WebStatsManager::BuildRequestBody(const WebStatsConfig& config) {
    return "{\"machine_id\":" + JsonString(config.machineId) +
           ", \"email\":" + JsonString(config.email) + ", \"domain\":" + JsonString(config.domain) +
           ", \"app_id\":" + JsonString(config.appId) +
           ", \"app_platform\":" + JsonString(config.appPlatform) +
           ", \"app_version\":" + JsonString("1") + "}";
}

// Writes the form DaysSince can parse back, such as "2026-Dec-13"; the two have to change
// together.
std::string WebStatsManager::TodayText() {
    return boost::gregorian::to_simple_string(boost::gregorian::day_clock::local_day());
}

// Decides whether the cached answer may stay. It must have the service's version and a readable
// date at most 30 days old, so 30 days is kept and 31 is replaced. If it holds a user_info object,
// that needs a non-empty token; without such an object the token test is skipped.
bool WebStatsManager::KeepCache(const CJsonObject& cache, int newVersion, bool refresh) const {
    if (refresh) return false;
    int32_t cachedVersion = 0;
    if (!cache.Get("api_version", cachedVersion) || cachedVersion != newVersion) return false;
    CJsonObject userInfo;
    if (cache.Get("user_info", userInfo) && userInfo.ToString().front() == '{') {
        std::string token;
        if (!userInfo.Get("token_id", token) || token.empty()) return false;
    }
    std::string updated;
    long days = 0;
    if (!cache.Get("update_time", updated) || updated.empty()) return false;
    return DaysSince(updated, days) && days <= 30;
}

// Exceptions end here as log lines and leave the cache alone. The second handler also catches
// boost's thread interruption, which is not a std::exception; on a worker this lets the thread go
// on to set its finished flag.
void WebStatsManager::CheckNewVersion(bool refresh) {
    try {
        auto product = GetProductConfig();
        std::string host =
            config.useTestServer ? product->GetUserInfoTestHost() : product->GetUserInfoHost();
        std::string response, error;
        if (!HttpPost::PostJson(host + "/api/user/info", BuildRequestBody(config), response,
                                error)) {
            Log("error curl post: %s\n", error.c_str());
            return;
        }
        AcceptUserInfo(response, refresh);
    } catch (const std::exception& e) {
        Log("Error: WebStatsManager catch exception!! %s %s %d\n", e.what(), "WebStatsManager",
            __LINE__);
    } catch (...) {
        Log("Error: WebStatsManager catch exception!! %s %d\n", "WebStatsManager", __LINE__);
    }
}

// The checks run in order: status code 0, a data object, then a version in it. The first one to
// fail ends the update with the old cache intact. What gets stored is the data object, not the
// whole answer.
void WebStatsManager::AcceptUserInfo(const std::string& response, bool refresh) {
    CJsonObject answer(response), data;
    int32_t cscode = -1;
    if (!answer.Get("cscode", cscode) || cscode != 0) {
        Log("Get cscode from Web stats failed, %s\n", response.c_str());
        return;
    }
    if (!answer.Get("data", data)) {
        Log("Get data from Web stats failed, %s\n", response.c_str());
        return;
    }
    CJsonObject cache(GetUserInfoJson());
    int32_t newVersion = 0;
    bool hasVersion = data.Get("api_version", newVersion);
    Log("Check web api version,%d.%d\n", ApiVersion(data), ApiVersion(cache));
    if (!hasVersion) {
        Log("Parse api version failed,%s\n", response.c_str());
        return;
    }
    if (KeepCache(cache, newVersion, refresh)) return;
    // The date stamp is what KeepCache later measures the age from; without it the next check
    // would discard the cache.
    if (!data.Replace("update_time", TodayText())) data.Add("update_time", TodayText());
    SetCache(data.ToString());
}

// Joined without a separator, so cacheDir has to end in one.
std::string WebStatsManager::CachePath() const { return config.cacheDir + kCacheFileName; }

void WebStatsManager::LoadCacheFile() {
    // Without a folder the name would be looked up in the current folder, usually the
    // Downloads folder, where any web page can leave a file.
    if (config.cacheDir.empty()) return;
    std::string path = CachePath();
    if (GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return;
    std::string text;
    {
        std::lock_guard<std::mutex> fileGuard(FileLock());
        // The smart pointer closes the file on each way out of the block, early returns included.
        std::unique_ptr<FILE, int (*)(FILE*)> in(OpenNarrowPath(path.c_str(), L"rb"), &std::fclose);
        if (!in) {
            Log("Error: open file failed!\n");
            return;
        }
        // Read no more than an answer of the service may hold; a larger file is no cache.
        text.resize(TransferPolicy::kMaxBodyInMemory + 1);
        // The buffer is one byte longer than the limit, so a read that fills it proves the file is
        // too large, while a file of exactly the limit passes.
        text.resize(std::fread(&text[0], 1, text.size(), in.get()));
        if (text.size() > TransferPolicy::kMaxBodyInMemory) {
            Log("Error: the cache file is too large!\n");
            return;
        }
    }
    std::lock_guard<std::mutex> cacheGuard(CacheLock());
    cacheJson = Base64Decode(text);
}

// Takes its copy of the cache before it locks the file. Opening with "wb" empties the old file,
// and the file lock keeps another manager of the process from reading it half written.
void WebStatsManager::WriteCacheFile() {
    if (config.cacheDir.empty()) return;
    std::string text = GetUserInfoJson();
    std::lock_guard<std::mutex> fileGuard(FileLock());
    std::unique_ptr<FILE, int (*)(FILE*)> out(OpenNarrowPath(CachePath().c_str(), L"wb"),
                                              &std::fclose);
    if (!out) {
        Log("Error: open file failed!\n");
        return;
    }
    const std::string encoded = Base64Encode(text);
    std::fwrite(encoded.data(), 1, encoded.size(), out.get());
}
