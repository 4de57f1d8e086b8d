/*
 * Decides what each request gets and returns it as a ResponsePlan; nothing is sent here. Route
 * first strips a proxy-style scheme and host, then splits off the query and sends control and
 * statistics paths to Control and Stats. Everything else belongs to the mirror this router was
 * made for: it is counted, answered from one snapshot of the settings, and shaped by the
 * configured fault, with ServeFile working out status, headers and byte range. Control may change
 * any mirror's settings, which then apply to requests routed afterwards.
 */
#include "tools/mirror-server/RequestRouter.h"

#include <cctype>
#include <cstring>

#include "tools/mirror-server/ByteRange.h"

namespace mirrorserver {

namespace {

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
    }
    return "Unknown";
}

// Builds the whole header block including the blank line that ends it. The extra text must be
// empty or consist of complete lines, each ending in CRLF. The content length is taken as given
// and not checked against a body, which HEAD replies and some faults rely on.
std::string Head(int status, uint64_t contentLength, const std::string& extra, bool keepAlive,
                 const char* contentType) {
    return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
           "\r\nServer: mirror-server\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(contentLength) + "\r\n" + extra +
           (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + "\r\n";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept literally: "a%20b+c" gives "a b c", while "50%"
// stays "50%".
std::string UrlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Calls visit(name, value) for each "name=value" of a query string; stops when visit fails.
template <class Visit>
bool ForEachParam(const std::string& query, Visit visit) {
    size_t start = 0;
    while (start < query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos) amp = query.size();
        std::string item = query.substr(start, amp - start);
        start = amp + 1;
        // Empty items are skipped, so "a=1&&b" visits ("a", "1") and then ("b", "").
        if (item.empty()) continue;
        size_t eq = item.find('=');
        // Decoding comes after the split at '&' and '=', so an encoded %26 or %3D stays part of
        // its name or value. With no '=' eq is npos and the whole item is the name.
        std::string name = UrlDecode(item.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : UrlDecode(item.substr(eq + 1));
        if (!visit(name, value)) return false;
    }
    return true;
}

}  // namespace

ResponsePlan TextReply(int status, const std::string& body, bool keepAlive,
                       const char* contentType) {
    ResponsePlan plan;
    plan.head = Head(status, body.size(), "", keepAlive, contentType);
    plan.body = body;
    plan.keepAlive = keepAlive;
    return plan;
}

// Gives null for text that is not a number or for an index past the last mirror. The pointer is
// borrowed; the context keeps owning the state.
MirrorState* RequestRouter::MirrorAt(const std::string& indexText) const {
    uint64_t i = 0;
    if (!ParseUnsigned(indexText, &i) || i >= context.mirrors.size()) return nullptr;
    return context.mirrors[i].get();
}

ResponsePlan RequestRouter::Route(const RequestInfo& request) const {
    std::string path = request.target;
    // A request through a proxy names the whole URL: this server then serves as the proxy.
    for (const char* scheme : {"http://", "https://"}) {
        if (path.compare(0, std::strlen(scheme), scheme) != 0) continue;
        size_t slash = path.find('/', std::strlen(scheme));
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    std::string query;
    size_t mark = path.find('?');
    if (mark != std::string::npos) {
        query = path.substr(mark + 1);
        path.resize(mark);
    }
    const std::string control = "/__control/";
    const std::string stats = "/__stats/";
    // Control and statistics paths are handled before the counter and the faults below, so they
    // work even on a mirror that refuses requests and do not disturb its numbers.
    if (path.compare(0, control.size(), control) == 0) {
        return Control(request, path.substr(control.size()), query);
    }
    if (path.compare(0, stats.size(), stats) == 0) {
        return Stats(request, path.substr(stats.size()));
    }

    MirrorState& state = *context.mirrors[index];
    // One copy serves the whole request, so a change made meanwhile cannot mix old and new
    // settings within one answer.
    MirrorSettings settings = state.Settings();
    state.requests++;
    ResponsePlan plan;
    // A refused request is still counted and logged, but it returns before any delay is set.
    if (settings.fault.kind == FaultSpec::Kind::Refuse) {
        plan.action = ResponsePlan::Action::Close;
        plan.logged = true;
        return plan;
    }
    bool head = request.method == "HEAD";
    // Probes are HEAD requests on any path and all requests for /flag.php; they get the extra
    // probe delay.
    bool probe = head || path == "/flag.php";
    if (path == context.urlPath) {
        plan = ServeFile(request, settings, state);
    } else if (path == "/flag.php") {
        state.flags++;
        bool full = settings.fault.kind == FaultSpec::Kind::Full;
        plan = TextReply(200, full ? kFullFlag : settings.flag, request.keepAlive);
    } else {
        plan = TextReply(404, "not found\n", request.keepAlive);
    }
    // Only the body is dropped. The head was built earlier and keeps the Content-Length that a GET
    // would have announced, as HTTP allows for HEAD.
    if (head) {
        plan.body.clear();
        plan.fileBody = false;
    }
    // With a delay of 100 and a probe delay of 50, a HEAD waits 150 ms and a GET of the file 100
    // ms.
    plan.delayMs = settings.delayMs + (probe ? settings.probeDelayMs : 0);
    plan.mirrorReply = true;
    plan.logged = true;
    return plan;
}

// Builds the plan for the served file. Faults that replace the answer return early; those that
// alter size, range or bytes are worked into the plan, which also carries the fault along for the
// sending side. The method check comes first, so a POST gets 405 whatever the fault.
ResponsePlan RequestRouter::ServeFile(const RequestInfo& request, const MirrorSettings& settings,
                                      MirrorState& state) const {
    bool keepAlive = request.keepAlive;
    if (request.method != "GET" && request.method != "HEAD") {
        return TextReply(405, "method not allowed\n", keepAlive);
    }
    bool head = request.method == "HEAD";
    // Counted before the faults, so HEAD requests that end in an error or a hang are included.
    if (head) state.heads++;
    const FaultSpec& fault = settings.fault;
    if (fault.kind == FaultSpec::Kind::NotFound) return TextReply(404, "not found\n", keepAlive);
    if (fault.kind == FaultSpec::Kind::ServerError) {
        return TextReply(500, "internal error\n", keepAlive);
    }
    if (head && fault.kind == FaultSpec::Kind::HeadHang) {
        ResponsePlan plan;
        plan.action = ResponsePlan::Action::Hang;
        return plan;
    }
    if (fault.kind == FaultSpec::Kind::Redirect) {
        ResponsePlan plan;
        plan.head = Head(302, 0, "Location: " + fault.target + "\r\n", keepAlive, "text/plain");
        plan.keepAlive = keepAlive;
        return plan;
    }

    uint64_t size = context.file.Size();
    // A false size shows up only in the HEAD length and the Content-Range total. With a count of
    // 500 and a file of 1000 bytes, a range reply says "bytes 0-99/500", but ranges are still
    // checked against 1000.
    uint64_t claimed = fault.kind == FaultSpec::Kind::WrongSize ? fault.count : size;
    const char* type = "application/octet-stream";
    ResponsePlan plan;
    plan.keepAlive = keepAlive;
    plan.fault = fault;
    plan.fileBody = !head;
    uint64_t first = 0;
    uint64_t last = 0;
    auto range = ByteRange::Result::Absent;
    // Leaving the range Absent makes the code below answer 200 with the whole file.
    if (!request.range.empty() && fault.kind != FaultSpec::Kind::IgnoreRange) {
        range = ByteRange::Parse(request.range, size, &first, &last);
    }
    // Unsatisfiable ranges count too; ranges on HEAD, or ignored through the fault, do not.
    if (range != ByteRange::Result::Absent && !head) state.ranges++;
    // Only the header changes; offsets and lengths still refer to the file's own bytes.
    std::string encoding = fault.kind == FaultSpec::Kind::Gzip ? "Content-Encoding: gzip\r\n" : "";
    if (range == ByteRange::Result::Unsatisfiable) {
        std::string extra = "Content-Range: bytes */" + std::to_string(claimed) + "\r\n";
        plan.head = Head(416, 0, extra, keepAlive, type);
        plan.fileBody = false;
    } else if (range == ByteRange::Result::Satisfiable) {
        std::string extra = "Accept-Ranges: bytes\r\nContent-Range: bytes " +
                            std::to_string(first) + "-" + std::to_string(last) + "/" +
                            std::to_string(claimed) + "\r\n" + encoding;
        plan.offset = first;
        // Both ends are inclusive: 0-99 is 100 bytes.
        plan.length = last - first + 1;
        // Must run after offset and length are set and before the head is built, because
        // Content-Length is taken from the adjusted length. The Content-Range text above keeps the
        // range as requested.
        ApplyBodyFault(fault, size, last, &plan);
        if (fault.kind == FaultSpec::Kind::RangeAs200) {
            // The status hides that this is a partial body: no Content-Range is sent, and the
            // length is that of the range.
            plan.head = Head(200, plan.length, "Accept-Ranges: bytes\r\n", keepAlive, type);
        } else {
            plan.head = Head(206, plan.length, extra, keepAlive, type);
        }
    } else {
        // HEAD tells the claimed size; a whole-file GET must frame the bytes it really sends.
        plan.head = Head(200, head ? claimed : size, "Accept-Ranges: bytes\r\n" + encoding,
                         keepAlive, type);
        plan.length = size;
    }
    return plan;
}

// Expects a satisfiable range, so last is below size and size - 1 - last cannot wrap. For a
// 1000-byte file and range 0-99, LongBody with a count of 50 raises the length from 100 to 150;
// for 980-989 only 10 more bytes exist, so the length becomes 20.
void RequestRouter::ApplyBodyFault(const FaultSpec& fault, uint64_t size, uint64_t last,
                                   ResponsePlan* plan) {
    if (fault.kind == FaultSpec::Kind::LongBody) {
        // The bytes that follow the range in the file, as far as there are any.
        plan->length += std::min<uint64_t>(fault.count, size - 1 - last);
    } else if (fault.kind == FaultSpec::Kind::LieRange ||
               fault.kind == FaultSpec::Kind::RangeAs200) {
        // The range the header names, filled from one byte further on (or back at the end);
        // a range of the whole file is flipped instead.
        if (last + 1 < size) {
            // Range 0-99 is filled from bytes 1-100. At the end of the file a step forward would
            // read past it, so 900-999 is filled from 899-998.
            plan->offset += 1;
        } else if (plan->offset > 0) {
            plan->offset -= 1;
        } else {
            // The whole file leaves no room to shift either way. Only the plan's copy of the fault
            // is changed, so the mirror's setting stays as it was.
            plan->fault.kind = FaultSpec::Kind::Corrupt;
            plan->fault.offset = 0;
            plan->fault.length = size;
        }
    }
}

// Reads its parameters from the query string, as in POST /__control/0?rate=1000&delay=50.
// Parameters that are not named keep their current setting.
ResponsePlan RequestRouter::Control(const RequestInfo& request, const std::string& rest,
                                    const std::string& query) const {
    if (request.method != "POST") return TextReply(405, "use POST\n", request.keepAlive);
    MirrorState* target = MirrorAt(rest);
    if (target == nullptr) return TextReply(404, "no such mirror\n", request.keepAlive);
    // Validate everything first so that a bad request changes nothing.
    FaultSpec fault;
    bool hasFault = false;
    uint64_t rate = 0, delay = 0, probeDelay = 0;
    bool hasRate = false, hasDelay = false, hasProbeDelay = false, hasFlag = false;
    std::string flag;
    std::string error;
    // The visitor stops at the first bad parameter and leaves the reason in error. When a name is
    // repeated the last value wins: rate=5&rate=7 sets 7.
    bool ok = ForEachParam(query, [&](const std::string& name, const std::string& value) {
        if (name == "fault") {
            hasFault = FaultSpec::Parse(value, &fault);
            if (!hasFault) error = "bad fault: " + value;
            return hasFault;
        }
        if (name == "rate") {
            hasRate = ParseUnsigned(value, &rate);
            if (!hasRate) error = "bad rate: " + value;
            return hasRate;
        }
        if (name == "delay") {
            // The limit of 600000 ms also makes the later cast to int lossless.
            hasDelay = ParseUnsigned(value, &delay) && delay <= 600000;
            if (!hasDelay) error = "bad delay: " + value;
            return hasDelay;
        }
        if (name == "probe-delay") {
            hasProbeDelay = ParseUnsigned(value, &probeDelay) && probeDelay <= 600000;
            if (!hasProbeDelay) error = "bad probe-delay: " + value;
            return hasProbeDelay;
        }
        if (name == "flag") {
            hasFlag = true;
            flag = value;
            return true;
        }
        error = "unknown parameter: " + name;
        return false;
    });
    if (!ok) return TextReply(400, error + "\n", request.keepAlive);
    // Reached only when every parameter was accepted.
    if (hasFault) target->SetFault(fault);
    if (hasRate) target->SetRate(rate);
    if (hasDelay) target->SetDelay(static_cast<int>(delay));
    if (hasProbeDelay) target->SetProbeDelay(static_cast<int>(probeDelay));
    if (hasFlag) target->SetFlag(flag);
    return TextReply(200, "ok", request.keepAlive);
}

ResponsePlan RequestRouter::Stats(const RequestInfo& request, const std::string& rest) const {
    MirrorState* target = MirrorAt(rest);
    if (target == nullptr) return TextReply(404, "no such mirror\n", request.keepAlive);
    ResponsePlan plan = TextReply(200, target->StatsJson(), request.keepAlive, "application/json");
    // The length in the head still describes the JSON text that a GET would receive.
    if (request.method == "HEAD") plan.body.clear();
    return plan;
}

}  // namespace mirrorserver
