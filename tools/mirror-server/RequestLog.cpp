/*
 * Turns each finished request into one line of JSON and appends it to a file shared by the
 * sessions. Open must have succeeded before Write has any effect; LineOf builds the text, and a
 * mutex keeps the lines of concurrent writers apart.
 */
#include "tools/mirror-server/RequestLog.h"

#include <cerrno>
#include <cstring>

namespace mirrorserver {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            // Other bytes become \u00XX: a reader gets the byte's value as the code point.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

RequestLog::~RequestLog() {
    if (file != nullptr) std::fclose(file);
}

bool RequestLog::Open(const std::string& path, std::string* error) {
    file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) {
        *error = "cannot open the request log " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string RequestLog::LineOf(const LoggedRequest& request) {
    // Without a '?' find gives npos and substr keeps the whole target.
    std::string path = request.target.substr(0, request.target.find('?'));
    std::string line = "{\"mirror\":" + std::to_string(request.mirror) +
                       ",\"method\":" + Quoted(request.method) +
                       ",\"target\":" + Quoted(request.target) + ",\"path\":" + Quoted(path) +
                       ",\"range\":" + Quoted(request.range) +
                       ",\"user_agent\":" + Quoted(request.userAgent) + ",\"headers\":[";
    for (size_t i = 0; i < request.headers.size(); ++i) {
        if (i > 0) line += ",";
        line += "{\"name\":" + Quoted(request.headers[i].first) +
                ",\"value\":" + Quoted(request.headers[i].second) + "}";
    }
    return line + "],\"status\":" + std::to_string(request.status) +
           ",\"bytes\":" + std::to_string(request.bytes) + "}\n";
}

void RequestLog::Write(const LoggedRequest& request) {
    if (file == nullptr) return;
    std::string line = LineOf(request);
    std::lock_guard<std::mutex> guard(lock);
    // The line goes out in one call and is flushed under the lock, so a reader can see it at once.
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
}

}  // namespace mirrorserver
