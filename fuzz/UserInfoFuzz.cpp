// The user-profile service's answers (parts separated by a "--" line) as the statistics
// code takes them: the cache, its Base64 file, the token and the log lines.
#include "app/ILog.h"
#include "fuzz/FuzzInput.h"
#include "stats/WebStatsManager.h"

#include <cstdlib>
#include <exception>
#include <unistd.h>

namespace {

std::string& CacheDir() {
    static std::string dir;
    return dir;
}

void WriteLogQuietly(const char* format, ...) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/cv-fuzz-userinfo-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    CacheDir() = std::string(pattern) + "/";
    static struct Cleanup {
        ~Cleanup() {
            unlink((CacheDir() + WebStatsManager::kCacheFileName).c_str());
            rmdir(CacheDir().c_str());
        }
    } cleanup;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> answers = fuzz::Parts(fuzz::Text(data, size));
    WebStatsConfig config;
    config.cacheDir = CacheDir();
    config.writeCache = true;
    unlink((config.cacheDir + WebStatsManager::kCacheFileName).c_str());

    auto manager = std::make_shared<WebStatsManager>(config);
    // The real log formats every line, so its bounds are exercised on long answers.
    manager->SetLogCallback(answers.size() % 2 ? WriteLog : WriteLogQuietly);
    for (size_t i = 0; i < answers.size() && i < 4; ++i) {
        try {
            manager->AcceptUserInfo(answers[i], i == 2);
        } catch (const std::exception&) {
            // The worker that fetches the answer catches as well.
        }
    }
    manager->GetTokenId();

    // What the next start of the setup reads back from the cache file.
    auto next = std::make_shared<WebStatsManager>(config);
    fuzz::Check(next->GetUserInfoJson() == manager->GetUserInfoJson(),
                "the cache file keeps the answer");
    return 0;
}
