/*
 * Writes each request to disk twice: as one line appended to a shared log, then as a numbered
 * record with its attachments in separate files. Store takes a number, logs the request, writes
 * the attachments and last the record that names them. For overlapping calls the counters are
 * atomic and a mutex covers the log append, while the other files carry the request's number in
 * their names. Each call builds its own cJSON trees and frees them by deleting the root.
 */
#include "RequestStore.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

// Each byte outside the plain set becomes an underscore, so `a b/c.zip` gives `a_b_c.zip` and no
// path separator survives. A two-byte UTF-8 character gives two underscores.
std::string SafeName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '-' || c == '_';
        safe += plain ? c : '_';
    }
    return safe.empty() ? "file" : safe;
}

void WriteAtomically(const std::string& path, const std::string& content) {
    std::string temp = path + ".part";
    {
        // The inner scope closes the stream, which flushes it, before the rename gives the file
        // its final name; otherwise a reader could open that name while the tail is still in the
        // buffer.
        std::ofstream out(temp, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::rename(temp.c_str(), path.c_str());
}

// A document as parsed JSON when it is JSON, else as text.
cJSON* DocumentItem(const std::string& text) {
    cJSON* parsed = cJSON_ParseWithLength(text.data(), text.size());
    // Empty or unparsable text becomes JSON null; Store also keeps the raw text, under `fields` or
    // `body_text`.
    return parsed ? parsed : cJSON_CreateNull();
}

// Builds an array of pairs rather than an object keyed by name, so repeated headers stay separate
// and in order. The caller owns the result until it attaches it to a tree.
cJSON* HeaderArray(const HeaderList& headers) {
    cJSON* array = cJSON_CreateArray();
    for (const auto& header : headers) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "name", header.first.c_str());
        cJSON_AddStringToObject(item, "value", header.second.c_str());
        cJSON_AddItemToArray(array, item);
    }
    return array;
}

}  // namespace

void RequestStore::AppendToRequestLog(int number, const ReceivedRequest& request) {
    cJSON* line = cJSON_CreateObject();
    cJSON_AddNumberToObject(line, "seq", number);
    cJSON_AddStringToObject(line, "method", request.method.c_str());
    cJSON_AddStringToObject(line, "target", request.target.c_str());
    cJSON_AddStringToObject(line, "path", request.path.c_str());
    cJSON_AddStringToObject(line, "query", request.query.c_str());
    cJSON_AddItemToObject(line, "headers", HeaderArray(request.headers));
    if (request.isMultipart) {
        cJSON* parts = cJSON_AddArrayToObject(line, "parts");
        for (const FormPart& part : request.parts) {
            cJSON* item = cJSON_CreateObject();
            cJSON_AddStringToObject(item, "name", part.name.c_str());
            cJSON_AddStringToObject(item, "filename", part.fileName.c_str());
            cJSON_AddBoolToObject(item, "is_file", part.isFile);
            cJSON_AddStringToObject(item, "content_type", part.contentType.c_str());
            cJSON_AddItemToObject(item, "headers", HeaderArray(part.headers));
            cJSON_AddItemToArray(parts, item);
        }
    }
    // Unformatted printing adds no line breaks and escapes those inside strings, which keeps the
    // entry on one line.
    char* printed = cJSON_PrintUnformatted(line);
    std::string text = printed ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(line);
    // One whole line per write, so a reader never meets half of one unless it reads mid-write.
    text += "\n";
    // Numbers are taken before this lock, so overlapping requests may be logged out of order;
    // `seq` tells which is which.
    std::lock_guard<std::mutex> guard(logLock);
    std::ofstream out(folder + "/" + kRequestLogName, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
}

int RequestStore::Store(const ReceivedRequest& request) {
    int number = ++next;
    AppendToRequestLog(number, request);
    char prefix[16];
    // Pads to at least four digits: 7 gives 0007, while 12345 keeps its five.
    std::snprintf(prefix, sizeof prefix, "%04d", number);

    cJSON* record = cJSON_CreateObject();
    cJSON_AddNumberToObject(record, "seq", number);
    auto received = std::chrono::steady_clock::now().time_since_epoch();
    // As text: a monotonic millisecond count outgrows 32-bit readers.
    cJSON_AddStringToObject(
        record, "received_ms",
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(received).count())
            .c_str());
    cJSON_AddStringToObject(record, "method", request.method.c_str());
    cJSON_AddStringToObject(record, "target", request.target.c_str());
    cJSON_AddStringToObject(record, "route", request.route.c_str());
    cJSON_AddStringToObject(record, "content_type", request.contentType.c_str());
    if (request.isMultipart) {
        cJSON* fields = cJSON_AddObjectToObject(record, "fields");
        cJSON* order = cJSON_AddArrayToObject(record, "part_order");
        cJSON* files = cJSON_AddArrayToObject(record, "files");
        for (const FormPart& part : request.parts) {
            cJSON_AddItemToArray(order, cJSON_CreateString(part.name.c_str()));
            if (part.isFile) {
                std::string stored =
                    std::string(prefix) + "-" + SafeName(part.name) + "-" + SafeName(part.fileName);
                WriteAtomically(folder + "/" + stored, part.content);
                cJSON* file = cJSON_CreateObject();
                cJSON_AddStringToObject(file, "field", part.name.c_str());
                cJSON_AddStringToObject(file, "filename", part.fileName.c_str());
                cJSON_AddStringToObject(file, "stored", stored.c_str());
                cJSON_AddNumberToObject(file, "size", static_cast<double>(part.content.size()));
                cJSON_AddItemToArray(files, file);
            } else {
                cJSON_AddStringToObject(fields, part.name.c_str(), part.content.c_str());
                if (part.name == "json_data")
                    cJSON_AddItemToObject(record, "json_data", DocumentItem(part.content));
            }
        }
    } else {
        cJSON_AddStringToObject(record, "body_text", request.body.c_str());
        cJSON_AddItemToObject(record, "body", DocumentItem(request.body));
    }
    char* printed = cJSON_Print(record);
    // Comes after the attachment writes, so a reader that waits for the record does not look for
    // attachments too early.
    WriteAtomically(folder + "/" + prefix + ".json", printed ? printed : "{}");
    cJSON_free(printed);
    cJSON_Delete(record);
    // Raised last, so Count() leaves out requests still being written, unlike `next`.
    ++count;
    return number;
}
