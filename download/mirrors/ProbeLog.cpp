/*
 * Formats log lines and holds them in memory until Flush passes them on in the order written, so
 * parallel probes do not mix their lines.
 */
#include "download/mirrors/ProbeLog.h"

#include "app/ILog.h"

#include <cstdarg>
#include <cstdio>

void ProbeLog::Keep(const char* format, va_list args) {
    char buffer[ILog::kMaxText + 1];
    // Longer text is cut to kMaxText characters; a formatting error drops the line.
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0) return;
    lines.emplace_back(buffer);
}

void ProbeLog::Write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Keep(format, args);
    va_end(args);
}

void ProbeLog::Flush() {
    for (const std::string& line : lines) GetLog()->Write(line.c_str());
    lines.clear();
}

void ProbeLog::WriteTo(ProbeLog* log, const char* format, ...) {
    ProbeLog direct;
    va_list args;
    va_start(args, format);
    (log != nullptr ? log : &direct)->Keep(format, args);
    va_end(args);
    // Writes the line at once when log is null; otherwise direct is empty and this does nothing.
    direct.Flush();
}
