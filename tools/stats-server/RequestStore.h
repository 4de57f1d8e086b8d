// Keeps every request the server receives in a folder, in arrival order: NNNN.json
// describes request N (fields, documents as JSON), attachments sit beside it as
// NNNN-<field>-<file name>.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Multipart.h"

struct ReceivedRequest {
    std::string method;
    std::string target;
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

private:
    std::string folder;
    std::atomic<int> next{0};
    std::atomic<int> count{0};
};
