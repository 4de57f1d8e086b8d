// Runs tools/stats-server on a loopback port for one test and reads what it stored.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "stats/CJsonObject.h"
#include "tests/support/HeaderFields.h"
#include "tests/support/TempDir.h"

namespace testsupport {

class StatsServer {
public:
    // One part of a multipart post, as its own header fields describe it.
    struct Part {
        std::string name;
        std::string fileName;     // empty for a text field
        bool isFile = false;      // the disposition names a file
        std::string contentType;  // empty when the part names none
        HeaderFields headers;
    };
    // One request as it came over the wire (the server's "requests.jsonl").
    struct Request {
        int seq = 0;  // the number of its NNNN.json record
        std::string method, target, path, query;
        HeaderFields headers;
        std::vector<Part> parts;  // multipart posts only
    };

    // `mode` as the server's --mode; `tlsPair` "CERT:KEY" serves HTTPS.
    explicit StatsServer(const std::string& mode = "accept", const std::string& tlsPair = "");
    StatsServer(const StatsServer&) = delete;
    StatsServer& operator=(const StatsServer&) = delete;
    ~StatsServer();

    int Port() const { return port; }
    // "http://127.0.0.1:PORT" (https with TLS).
    std::string BaseUrl() const;
    std::string StatsUrl() const { return BaseUrl() + "/api/common_json_post/"; }

    // route: "all", "stats" or "user".
    bool SetMode(const std::string& mode, const std::string& route = "all");
    bool SetUserAnswer(const std::string& text);

    // Requests stored so far, in arrival order.
    int Count() const;
    std::vector<CJsonObject> Records() const;
    CJsonObject Record(int index) const;
    // Every stored request's method, target, header fields and part headers, by seq.
    std::vector<Request> Requests() const;
    // Content of a stored attachment, by the name in a record's "files" entry.
    std::string Attachment(const std::string& storedName) const;
    const std::string& StoreDir() const { return store.Path(); }

private:
    bool Control(const std::string& pathAndQuery, const std::string& body);

    TempDir store;
    TempDir work;
    pid_t pid = -1;
    int port = 0;
    bool tls = false;
};

}  // namespace testsupport
