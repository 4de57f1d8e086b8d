// The log lines of one mirror's probes. Mirrors are probed at the same time, so each
// keeps its lines until they can be written in manifest order, as if probed one by one.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

class ProbeLog {
public:
    ProbeLog() = default;
    ProbeLog(const ProbeLog&) = delete;
    ProbeLog& operator=(const ProbeLog&) = delete;

    // printf-style, cut like WriteLog; kept until Flush.
    void Write(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Writes the kept lines to the install log, oldest first, and forgets them.
    void Flush();

    // To log when given, else straight to the install log.
    static void WriteTo(ProbeLog* log, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

private:
    void Keep(const char* format, va_list args);

    std::vector<std::string> lines;
};
