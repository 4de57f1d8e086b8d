// Decides the answer to one request: the file (whole or one range), the health page, the
// control and statistics endpoints, or an error. Sessions only carry the plan out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/mirror-server/FaultSpec.h"
#include "tools/mirror-server/FileSource.h"
#include "tools/mirror-server/MirrorState.h"
#include "tools/mirror-server/RequestLog.h"

namespace mirrorserver {

// Everything the listeners of one process share.
struct ServerContext {
    FileSource file;
    std::string urlPath;
    std::vector<std::unique_ptr<MirrorState>> mirrors;
    RequestLog requestLog;
};

struct RequestInfo {
    std::string method;
    std::string target;
    std::string range;  // the Range header, empty when absent
    bool keepAlive = true;
};

struct ResponsePlan {
    enum class Action {
        Reply,  // send head, then body or file bytes
        Hang,   // keep the connection open and never answer
        Close,  // close without a reply
    };
    Action action = Action::Reply;
    std::string head;  // status line and header fields, ending with the empty line
    std::string body;  // small in-memory body
    bool fileBody = false;
    uint64_t offset = 0;
    uint64_t length = 0;
    FaultSpec fault;  // applied while streaming the file bytes
    int delayMs = 0;
    bool keepAlive = true;
    bool mirrorReply = false;  // counted as an answer of the mirror (not control or stats)
    bool logged = false;       // goes into the request log (not control or stats)
};

class RequestRouter {
public:
    RequestRouter(ServerContext& context, size_t mirrorIndex)
        : context(context), index(mirrorIndex) {}

    ResponsePlan Route(const RequestInfo& request) const;

private:
    // What LongBody and LieRange do to the bytes of a range reply.
    static void ApplyBodyFault(const FaultSpec& fault, uint64_t size, uint64_t last,
                               ResponsePlan* plan);
    ResponsePlan ServeFile(const RequestInfo& request, const MirrorSettings& settings,
                           MirrorState& state) const;
    ResponsePlan Control(const RequestInfo& request, const std::string& rest,
                         const std::string& query) const;
    ResponsePlan Stats(const RequestInfo& request, const std::string& rest) const;
    MirrorState* MirrorAt(const std::string& indexText) const;

    ServerContext& context;
    size_t index;
};

// A complete small answer.
ResponsePlan TextReply(int status, const std::string& body, bool keepAlive,
                       const char* contentType = "text/plain");

}  // namespace mirrorserver
