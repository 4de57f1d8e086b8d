// The install log: one plain-text file that every part of the system appends to.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class ILog {
public:
    using Sink = int (*)(const char* text);

    ILog() = default;
    ILog(const ILog&) = delete;
    ILog& operator=(const ILog&) = delete;
    virtual ~ILog() = default;

    // Starts the clock and appends a section header. Always returns 1.
    int Init(const std::wstring& path);
    ILog* SetSink(Sink function);
    // The file that Init named; empty before Init.
    std::wstring Path();
    // Appends one stamped record; the sink sees the text even when the file cannot.
    void Write(const char* text);
    // "%02d:%02d:%02d : " for the time elapsed since Init.
    std::string FormatStamp() const;
    // The same for a given number of milliseconds; hours are not reduced modulo 24.
    static std::string FormatStamp(uint32_t elapsedMs);

    static constexpr size_t kStampLength = 10;
    static constexpr size_t kMaxText = 12999;

private:
    std::wstring path;
    uint32_t startTick = 0;
    std::atomic<Sink> sink{nullptr};
    // Keeps the three pieces of one record together; nothing else depends on it.
    std::mutex fileLock;
};

// The process's log object, created on first use and never destroyed.
ILog* GetLog();

// printf-style; texts longer than ILog::kMaxText characters are cut.
void WriteLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
