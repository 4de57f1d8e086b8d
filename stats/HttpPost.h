// The two web transfers of the statistics code: a JSON body with retries and a
// multipart form with an optional file, each on a transfer handle of its own.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

class HttpPost {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // POSTs `body` as JSON, up to three attempts; false with the transfer library's text
    // for the last result. Any completed transfer counts, whatever its status.
    static bool PostJson(const std::string& url, const std::string& body, std::string& response,
                         std::string& error);
    // One multipart POST of `fields` and, when `filePath` names an existing file, a file part
    // `fileField`. True when the transfer completed; `response` holds the body.
    static bool PostForm(const std::string& url, const Fields& fields, const std::string& fileField,
                         const std::string& filePath, std::string& response);

    static constexpr int kJsonAttempts = 3;
    static constexpr long kJsonTimeLimitMs = 20000;
    // A dead endpoint must not keep the closing installer alive: bounded like the JSON post.
    static constexpr long kFormTimeLimitMs = 20000;

    // A PEM file of extra trusted certificates, joined into the process's one trust store
    // with the system's (tests and the demo use it for their own CA). Empty: none.
    static void SetExtraCaFile(const std::string& path);
    static std::string GetExtraCaFile();
    // Shorter transfer limits for tests; 0 restores the defaults.
    static void SetTimeLimitsForTesting(long jsonMs, long formMs);
    static long JsonTimeLimitMs();
    static long FormTimeLimitMs();

    // While a scope lives, the transfers of its thread end early once `*stop` is set: a
    // record that is only best effort never holds up whoever gave up waiting for it.
    class StopScope {
    public:
        explicit StopScope(const std::atomic<bool>* stop);
        ~StopScope();
        StopScope(const StopScope&) = delete;
        StopScope& operator=(const StopScope&) = delete;

    private:
        const std::atomic<bool>* previous;
    };
    static bool StopAsked();
};
