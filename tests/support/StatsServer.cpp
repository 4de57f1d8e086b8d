/*
 * Starts the stats-server program on a free loopback port and learns the port from a file the
 * server writes once it is ready. Control calls go to the running server over HTTP, while
 * everything it received is read straight from its store folder: numbered JSON records, a request
 * log with one JSON object per line, and attachments. The constructor returns only after the port
 * is known, so the addresses are usable from then on.
 */
#include "tests/support/StatsServer.h"

#include <cjson/cJSON.h>
#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

std::string ServerBinary() {
    return std::string(CV_BINARY_DIR) + "/tools/stats-server/stats-server";
}

// Claims the whole block as handled: libcurl would print the answer to standard output without a
// callback, and would fail the transfer on a smaller count.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// A missing key and a value that is not a string both give "".
std::string TextOf(const cJSON* item, const char* key) {
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(item, key);
    return cJSON_IsString(member) ? member->valuestring : "";
}

StatsServer::Part PartOf(const cJSON* item) {
    StatsServer::Part part;
    part.name = TextOf(item, "name");
    part.fileName = TextOf(item, "filename");
    part.isFile = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(item, "is_file"));
    part.contentType = TextOf(item, "content_type");
    part.headers = HeaderFields(cJSON_GetObjectItemCaseSensitive(item, "headers"));
    return part;
}

// One line of the request log; false for a line that does not parse (one being written).
bool RequestOf(const std::string& line, StatsServer::Request* request) {
    cJSON* root = cJSON_Parse(line.c_str());
    if (root == nullptr) return false;
    const cJSON* seq = cJSON_GetObjectItemCaseSensitive(root, "seq");
    request->seq = cJSON_IsNumber(seq) ? seq->valueint : 0;
    request->method = TextOf(root, "method");
    request->target = TextOf(root, "target");
    request->path = TextOf(root, "path");
    request->query = TextOf(root, "query");
    request->headers = HeaderFields(cJSON_GetObjectItemCaseSensitive(root, "headers"));
    const cJSON* part = nullptr;
    // The loop runs zero times when "parts" is absent, so other posts keep an empty list.
    cJSON_ArrayForEach(part, cJSON_GetObjectItemCaseSensitive(root, "parts")) {
        request->parts.push_back(PartOf(part));
    }
    // Frees the whole tree, including the strings TextOf read from, which is why they were copied
    // into the request first.
    cJSON_Delete(root);
    return true;
}

}  // namespace

// Port 0 lets the system pick a free port, so tests running side by side do not collide. The
// constructor then polls every 10 ms, for at most 30 seconds, until the ready file holds the port,
// and throws when the server exits or stays silent.
StatsServer::StatsServer(const std::string& mode, const std::string& tlsPair)
    : tls(!tlsPair.empty()) {
    std::string readyFile = work / "ready";
    std::vector<std::string> args = {
        ServerBinary(), "--addr",       "127.0.0.1", "--port", "0", "--store",
        store.Path(),   "--ready-file", readyFile,   "--mode", mode};
    if (tls) {
        args.push_back("--tls");
        args.push_back(tlsPair);
    }
    pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; the parent's poll then sees the child gone and throws at
        // once rather than after the full wait.
        _exit(127);
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text;
        if (std::filesystem::exists(readyFile)) text = ReadFile(readyFile);
        // The file can exist before its text is written, so an empty one counts as not ready and
        // std::stoi never sees it.
        if (!text.empty()) {
            port = std::stoi(text);
            return;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is reaped here, so its number no longer belongs to this object.
            pid = -1;
            throw std::runtime_error("stats-server exited at start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("stats-server did not become ready");
}

StatsServer::~StatsServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

std::string StatsServer::BaseUrl() const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

bool StatsServer::Control(const std::string& pathAndQuery, const std::string& body) {
    // Only the test talks to its own server, so control calls skip verification.
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    std::string url = BaseUrl() + pathAndQuery;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Setting the body makes this a POST, even with an empty one. libcurl keeps the pointer
    // without copying, so `body` has to live until the transfer is done.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    long status = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Both checks are needed: a transfer that completes with an error status, such as 404, still
    // counts as CURLE_OK.
    return ok && status == 200;
}

bool StatsServer::SetMode(const std::string& mode, const std::string& route) {
    // Both words enter the query as they are, so they must be plain names that need no escaping.
    return Control("/__control/mode?route=" + route + "&mode=" + mode, "");
}

bool StatsServer::SetUserAnswer(const std::string& text) {
    return Control("/__control/user-info", text);
}

int StatsServer::Count() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(store.Path())) {
        std::string name = entry.path().filename().string();
        // Counts names of the form NNNN.json: four characters plus ".json" make nine. The length
        // test comes first because substr(4) throws on a shorter name; "requests.jsonl" fails it
        // and is left out.
        if (name.size() == 9 && name.substr(4) == ".json") ++count;
    }
    return count;
}

CJsonObject StatsServer::Record(int index) const {
    char name[32];
    // The index starts at 0 and the file numbers at 1, so Record(0) reads "/0001.json".
    std::snprintf(name, sizeof name, "/%04d.json", index + 1);
    return CJsonObject(ReadFile(store.Path() + name));
}

std::vector<CJsonObject> StatsServer::Records() const {
    std::vector<CJsonObject> records;
    int count = Count();
    for (int i = 0; i < count; ++i) records.push_back(Record(i));
    return records;
}

// Reads the log afresh on each call and drops lines that do not parse, so a call made while the
// server is writing returns the complete requests only.
std::vector<StatsServer::Request> StatsServer::Requests() const {
    std::vector<Request> requests;
    std::istringstream lines(ReadFile(store / "requests.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        Request request;
        if (RequestOf(line, &request)) requests.push_back(std::move(request));
    }
    // Lines can stand in the log in another order than their numbers, so the result is put in
    // order of seq.
    std::sort(requests.begin(), requests.end(),
              [](const Request& a, const Request& b) { return a.seq < b.seq; });
    return requests;
}

std::string StatsServer::Attachment(const std::string& storedName) const {
    return ReadFile(store.Path() + "/" + storedName);
}

}  // namespace testsupport
