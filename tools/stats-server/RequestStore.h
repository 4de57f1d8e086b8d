// Keeps every request the server receives in a folder, in arrival order: NNNN.json
// describes request N (fields, documents as JSON), attachments sit beside it as
// NNNN-<field>-<file name>.
//
// Beside them, "requests.jsonl" holds what went over the wire, one JSON object per line and
// request, written (and flushed) before NNNN.json appears:
//   {"seq":N, "method":"POST", "target":"/p?q", "path":"/p", "query":"q",
//    "headers":[{"name":"Host","value":"..."}, ...],           every field, in order, as sent
//    "parts":[{"name":"f", "filename":"a.zip", "is_file":true, "content_type":"...",
//              "headers":[{"name":..., "value":...}, ...]}, ...]}   multipart posts only
// "filename" and "content_type" are empty when the part names none. The log does not end in
// ".json", so readers of NNNN.json never mistake it for a record.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Multipart.h"

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string path;
    std::string query;
    HeaderList headers;
    std::string route;  // "stats", "user" or "other"
    std::string contentType;
    std::string body;
    std::vector<FormPart> parts;
    bool isMultipart = false;
};

class RequestStore {
public:
    explicit RequestStore(std::string folder) : folder(std::move(folder)) {}
    // Writes the request; returns its number (from 1).
    int Store(const ReceivedRequest& request);
    int Count() const { return count; }

    static constexpr const char* kRequestLogName = "requests.jsonl";

private:
    void AppendToRequestLog(int number, const ReceivedRequest& request);

    std::string folder;
    std::mutex logLock;
    std::atomic<int> next{0};
    std::atomic<int> count{0};
};
