// The install log of a probe is its standard output, so that the run shows what the
// system's code logged beside what the probe found.
#include "app/ILog.h"

#include <cstdarg>
#include <cstdio>

void WriteLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("log: ");
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}
