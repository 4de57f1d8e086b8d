/*
 * Starts a mirror-server child process, learns its base URLs from a ready file, then steers it
 * over HTTP and observes it through statistics and a request log. An index joins mirrors, baseUrls
 * and urls, so the three keep the same order. Control and Stats connect through the listener that
 * ControlListener picks by the locally kept faults. TLS mirrors take their certificate, and HTTPS
 * control calls their CA, from one set generated on first use.
 */
#include "tests/support/MirrorServer.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/HttpProbe.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace testsupport {

namespace {

const char* kServerBinary = CV_BINARY_DIR "/tools/mirror-server/mirror-server";

std::string SpecText(const MirrorServer::Mirror& mirror) {
    std::string desc = "addr=" + mirror.addr + ",fault=" + mirror.fault +
                       ",rate=" + std::to_string(mirror.rate) +
                       ",delay=" + std::to_string(mirror.delayMs) +
                       ",probe-delay=" + std::to_string(mirror.probeDelayMs);
    if (mirror.tls) desc += ",tls=" + GetTestTls().certFile + ":" + GetTestTls().keyFile;
    if (!mirror.flag.empty()) desc += ",flag=" + mirror.flag;  // last: it may hold commas
    return desc;
}

// With WNOHANG, waitpid returns 0 while the child still runs. If the child has ended, this call
// reaps it, so its pid must not be signalled or waited for afterwards.
bool ProcessAlive(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace

// Returns only once the ready file lists one base URL per mirror, and throws otherwise. A throwing
// constructor runs no destructor, so each failure after the spawn has to leave no child behind
// itself.
MirrorServer::MirrorServer(const std::string& file, std::vector<Mirror> mirrorList,
                           const std::string& path)
    : dir(std::make_unique<TempDir>()), mirrors(std::move(mirrorList)), urlPath(path) {
    if (urlPath.empty()) {
        urlPath = "/download/" + std::filesystem::path(file).filename().string();
    }
    std::string readyFile = *dir / "ready";
    requestLog = *dir / "requests.log";
    std::vector<std::string> args = {kServerBinary, "--file",        file,
                                     "--path",      urlPath,         "--ready-file",
                                     readyFile,     "--request-log", requestLog};
    for (const auto& mirror : mirrors) {
        args.push_back("--mirror");
        args.push_back(SpecText(mirror));
    }
    // These pointers reach into the strings of args, so args must not change before the spawn; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, kServerBinary, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + kServerBinary);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(readyFile)) {
        if (!ProcessAlive(pid)) {
            pid = -1;
            throw std::runtime_error("mirror-server exited before it was ready");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
            throw std::runtime_error("mirror-server did not become ready");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    baseUrls = ReadLines(readyFile);
    // Base URLs are matched to mirrors by position, so a differing count would break the later
    // lookups by index.
    if (baseUrls.size() != mirrors.size()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        throw std::runtime_error("bad ready file");
    }
    for (const auto& base : baseUrls) urls.push_back(base + urlPath);
}

// The polling waitpid also reaps the child, so only the SIGKILL branch waits again. Without a
// child there is no pid to signal, and kill with -1 would reach far beyond this server.
MirrorServer::~MirrorServer() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Returns i unless that mirror refuses, then the first one that does not: with faults refuse,
// none, none, index 0 goes through 1. If all refuse, i comes back unchanged. An index past the end
// throws from at().
size_t MirrorServer::ControlListener(size_t i) const {
    if (mirrors.at(i).fault != "refuse") return i;
    for (size_t k = 0; k < mirrors.size(); ++k) {
        if (mirrors[k].fault != "refuse") return k;
    }
    return i;
}

// The number in the URL names the mirror to change, while via only chooses the connection, so the
// CA follows via's TLS setting. A status other than 200 is recorded as a test failure and still
// returned.
long MirrorServer::Control(size_t i, const std::string& query) {
    size_t via = ControlListener(i);
    std::string ca = mirrors[via].tls ? GetTestTls().caFile : "";
    FetchOptions options;
    options.post = true;
    options.caFile = ca;
    Fetch reply =
        DoFetch(baseUrls.at(via) + "/__control/" + std::to_string(i) + "?" + query, options);
    if (reply.status != 200) {
        ADD_FAILURE() << "mirror control " << query << " failed: HTTP " << reply.status << ", curl "
                      << reply.curlCode << ", " << reply.body;
    }
    return reply.status;
}

// The local fault changes only after the server accepted the new one, because ControlListener
// relies on it to find a listener that answers.
void MirrorServer::SetFault(size_t i, const std::string& fault) {
    if (Control(i, "fault=" + fault) == 200) mirrors.at(i).fault = fault;
}

void MirrorServer::SetRate(size_t i, uint64_t rate) {
    if (Control(i, "rate=" + std::to_string(rate)) == 200) mirrors.at(i).rate = rate;
}

std::string MirrorServer::Stats(size_t i) const {
    size_t via = ControlListener(i);
    std::string ca = mirrors[via].tls ? GetTestTls().caFile : "";
    FetchOptions options;
    options.caFile = ca;
    Fetch reply = DoFetch(baseUrls.at(via) + "/__stats/" + std::to_string(i), options);
    if (reply.status != 200) ADD_FAILURE() << "mirror stats failed: curl " << reply.curlCode;
    return reply.body;
}

namespace {

// cJSON_IsString is false for a null item too, so a missing key and a value of another type both
// give empty text.
std::string TextOf(const cJSON* item, const char* key) {
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(item, key);
    return cJSON_IsString(member) ? member->valuestring : "";
}

double NumberOf(const cJSON* item, const char* key) {
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(item, key);
    return cJSON_IsNumber(member) ? member->valuedouble : 0;
}

}  // namespace

// Reads the whole log anew on each call, and takes the fields out before cJSON_Delete frees their
// tree.
std::vector<MirrorServer::Request> MirrorServer::Requests() const {
    std::vector<Request> requests;
    std::istringstream lines(ReadFile(requestLog));
    for (std::string line; std::getline(lines, line);) {
        cJSON* root = cJSON_Parse(line.c_str());
        if (root == nullptr) continue;  // the line being written
        Request request;
        request.mirror = static_cast<size_t>(NumberOf(root, "mirror"));
        request.method = TextOf(root, "method");
        request.target = TextOf(root, "target");
        request.path = TextOf(root, "path");
        request.range = TextOf(root, "range");
        request.userAgent = TextOf(root, "user_agent");
        request.headers = HeaderFields(cJSON_GetObjectItemCaseSensitive(root, "headers"));
        request.status = static_cast<int>(NumberOf(root, "status"));
        request.bytes = static_cast<uint64_t>(NumberOf(root, "bytes"));
        cJSON_Delete(root);
        requests.push_back(std::move(request));
    }
    return requests;
}

// Counts only requests of the wanted method but returns the whole log. After the deadline it
// returns what there is without failing the test, so callers still have to check the number.
std::vector<MirrorServer::Request> MirrorServer::WaitForRequests(size_t count,
                                                                 const std::string& method) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (true) {
        std::vector<Request> requests = Requests();
        size_t seen = 0;
        for (const Request& request : requests) {
            if (method.empty() || request.method == method) ++seen;
        }
        if (seen >= count || std::chrono::steady_clock::now() > until) return requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

// Owns the folder of the generated certificates for the life of the test process.
struct TlsFolder {
    std::unique_ptr<TempDir> dir;
    TestTls files;
};

// Makes a CA, then a server key with its signing request, then signs that request. The last step
// reads files of the first two, and RunOrThrow stops at the first failure.
void MakeTestTls(TlsFolder* folder) {
    folder->dir = std::make_unique<TempDir>();
    const TempDir& d = *folder->dir;
    // dl.localhost: libcurl resolves *.localhost to loopback itself, so a test can name a host
    // whose first label is "dl" without any name lookup.
    std::string san = "subjectAltName=DNS:localhost,DNS:dl.localhost";
    for (int i = 1; i <= 20; ++i) san += ",IP:127.0.0." + std::to_string(i);
    WriteFile(d / "server.ext", san +
                                    "\nbasicConstraints=CA:FALSE\n"
                                    "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                    "extendedKeyUsage=serverAuth\n");
    std::string log = " >>'" + (d / "openssl.log") + "' 2>&1";
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    RunOrThrow("openssl req -x509" + ec + " -keyout '" + (d / "ca.key") + "' -out '" +
               (d / "ca.pem") + "' -days 30 -subj '/CN=Clipvane Test CA'" +
               " -addext basicConstraints=critical,CA:TRUE" +
               " -addext keyUsage=critical,keyCertSign,cRLSign" + log);
    RunOrThrow("openssl req" + ec + " -keyout '" + (d / "server.key") + "' -out '" +
               (d / "server.csr") + "' -subj /CN=localhost" + log);
    // Names and usages are passed in from server.ext here, since openssl x509 -req does not by
    // default carry extensions over from the request.
    RunOrThrow("openssl x509 -req -in '" + (d / "server.csr") + "' -CA '" + (d / "ca.pem") +
               "' -CAkey '" + (d / "ca.key") + "' -set_serial 1 -days 30 -out '" +
               (d / "server.pem") + "' -extfile '" + (d / "server.ext") + "'" + log);
    folder->files = {d / "ca.pem", d / "server.pem", d / "server.key"};
}

}  // namespace

// One thread generates while others wait. If generation throws, the flag stays unset, so the next
// call tries again with a new folder.
const TestTls& GetTestTls() {
    static TlsFolder folder;
    static std::once_flag once;
    std::call_once(once, [] { MakeTestTls(&folder); });
    return folder.files;
}

}  // namespace testsupport
