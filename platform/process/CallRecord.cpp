/*
 * Builds one line of text in memory from a call's name and arguments, then appends it to the file
 * named by an environment variable. Text values are converted to UTF-8 and escaped before they
 * join the line, so a tab inside a value cannot be taken for a field separator.
 */
#include "platform/process/CallRecord.h"

#include "platform/base/WidePath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

CallRecord::CallRecord(const char* call) : line(std::string("call=") + call) {}

// Escaping the backslash as well keeps a real tab (\t) apart from a backslash followed by the
// letter t (\\t).
std::string CallRecord::Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void CallRecord::Add(const char* name, const wchar_t* value) {
    if (value == nullptr) return;
    line += std::string("\t") + name + "=" + Escape(ToUtf8(value));
}

void CallRecord::Add(const char* name, long long value) {
    line += std::string("\t") + name + "=" + std::to_string(value);
}

void CallRecord::Append() const {
    const char* path = std::getenv("WIN32_STANDIN_PROCESS_RECORD");
    if (path == nullptr || *path == 0) return;
    // The caller's errno must survive the recording, whether or not the file opens.
    const int errorBefore = errno;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string text = line + "\n";
        ssize_t written = write(fd, text.data(), text.size());
        (void)written;
        close(fd);
    }
    errno = errorBefore;
}

}  // namespace platform
