/*
 * Appends stamped records to a text file that is opened anew for each record, and passes the same
 * text without its stamp to an optional sink. Init sets the path and the start tick, so it must
 * run before records can reach the file. WriteLog formats into a stack buffer and hands the result
 * to the Write of the one log object.
 */
#include "app/ILog.h"

#include "install/JFile.h"
#include "platform/win32.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kAppendText = JFile::kRead | JFile::kWrite | JFile::kText;

}  // namespace

int ILog::Init(const std::wstring& logPath) {
    std::lock_guard<std::mutex> guard(fileLock);
    path = logPath;
    startTick = GetTickCount();
    JFile file;
    if (file.Open(path, kAppendText)) {
        static const char header[] = "\n\n----------------------------------------\n";
        static const char first[] = "00:00:00 : Init Log OK.\n";
        file.SeekToEnd();
        // The minus one keeps the literal's terminating zero out of the text file.
        file.Write(header, sizeof(header) - 1);
        file.Write(first, sizeof(first) - 1);
    }
    return 1;
}

std::wstring ILog::Path() {
    std::lock_guard<std::mutex> guard(fileLock);
    return path;
}

ILog* ILog::SetSink(Sink function) {
    sink = function;
    return this;
}

std::string ILog::FormatStamp() const {
    // Unsigned arithmetic keeps the difference right across one wrap of the tick count.
    return FormatStamp(GetTickCount() - startTick);
}

std::string ILog::FormatStamp(uint32_t elapsedMs) {
    // For example, 3725000 ms is 3725 s, which gives "01:02:05 : ".
    uint32_t seconds = elapsedMs / 1000;
    char stamp[40];
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d : ", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    return stamp;
}

void ILog::Write(const char* text) {
    if (text == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(fileLock);
        JFile file;
        if (!path.empty() && file.Open(path, kAppendText)) {
            std::string stamp = FormatStamp();
            file.SeekToEnd();
            file.Write(stamp.data(), static_cast<int64_t>(std::min(stamp.size(), kStampLength)));
            file.Write(text, static_cast<int64_t>(std::strlen(text)));
            file.Write("\n", 1);
        }
    }
    // The lock is already released here, so a sink that logs again does not block on it. The
    // pointer is loaded once, so the test and the call use the same value even if SetSink changes
    // it meanwhile.
    if (Sink s = sink) s(text);
}

ILog* GetLog() {
    static ILog* log = new ILog();
    return log;
}

void WriteLog(const char* format, ...) {
    char buffer[ILog::kMaxText + 1];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // Only a formatting error is dropped; a text too long for the buffer gives a large positive
    // count and is written in its cut form.
    if (n < 0) return;
    GetLog()->Write(buffer);
}
