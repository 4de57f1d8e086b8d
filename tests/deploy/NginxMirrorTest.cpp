// The documented nginx mirror configuration, run for real: nginx serves a release from two
// loopback mirrors made from docs/deploy/nginx-mirror.conf, one of them marked full, and the
// fetch tool downloads and verifies the release through them.
#include "tests/support/CommandRun.h"
#include "tests/support/HttpProbe.h"
#include "tests/support/ManifestTool.h"
#include "tests/support/MirrorServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using testsupport::CommandRun;
using testsupport::RunCommand;

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kRelease = "2026.12.1/ClipvaneOfflineSetup.exe";

std::string FindNginx() {
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    // Debian puts nginx in sbin, which an ordinary user's PATH may lack.
    std::stringstream folders(path + ":/usr/sbin:/usr/local/sbin:/sbin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        std::string candidate = folder + "/nginx";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// A port that was free on `addr` a moment ago.
int FreePort(const std::string& addr) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    socklen_t len = sizeof sa;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        port = ntohs(sa.sin_port);
    }
    close(fd);
    return port;
}

bool Accepts(const std::string& addr, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

// Sends one raw request and returns the response head (up to the blank line).
std::string RawHead(const std::string& addr, int port, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string head;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return head.substr(0, head.find("\r\n\r\n"));
}

// Replaces the one directive that starts with `from` (comments are left alone); a documented
// line that moved fails the test.
void ReplaceOnce(std::string* text, const std::string& from, const std::string& to) {
    std::vector<size_t> found;
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + 1)) {
        size_t lineStart = text->rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (text->find_first_not_of(" \t", lineStart) == at) found.push_back(at);
    }
    ASSERT_EQ(found.size(), 1u) << "the documented file should have one \"" << from << "\"";
    text->replace(found[0], from.size(), to);
}

struct Mirror {
    std::string addr;
    int httpPort = 0;
    int httpsPort = 0;
    std::string root;
    bool full = false;

    std::string HttpBase() const { return "http://" + addr + ":" + std::to_string(httpPort); }
    std::string HttpsBase() const { return "https://" + addr + ":" + std::to_string(httpsPort); }
};

// One access-log line: "addr method uri status "range" bytes".
struct LogLine {
    std::string addr, method, uri, range;
    int status = 0;
};

std::vector<LogLine> ReadAccessLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(ReadFile(path));
    for (std::string text; std::getline(in, text);) {
        std::istringstream words(text);
        LogLine line;
        words >> line.addr >> line.method >> line.uri >> line.status >> line.range;
        if (line.range.size() >= 2) line.range = line.range.substr(1, line.range.size() - 2);
        if (line.range == "-") line.range.clear();  // nginx's mark for an empty value
        lines.push_back(line);
    }
    return lines;
}

// One nginx master process, started in the foreground as the current user with every path
// in a temporary folder; stopped (with its workers) when the object goes.
class NginxProcess {
public:
    NginxProcess(const std::string& binary, const std::string& prefix, const std::string& conf) {
        const std::string globals = "daemon off; master_process on; pid " + prefix +
                                    "/nginx.pid; error_log " + prefix + "/error.log info;";
        const std::string output = prefix + "/nginx.out";
        const std::string prefixArg = prefix + "/";
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            // Ends with the test program even when it dies without its destructors.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(out, 2);
            execl(binary.c_str(), "nginx", "-p", prefixArg.c_str(), "-c", conf.c_str(), "-g",
                  globals.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0) setpgid(pid, pid);  // also here, so that Stop never races the child
    }
    NginxProcess(const NginxProcess&) = delete;
    NginxProcess& operator=(const NginxProcess&) = delete;
    ~NginxProcess() { Stop(); }

    bool Exited() {
        if (pid <= 0) return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        return pid <= 0;
    }

    // A fast shutdown: nginx closes its connections and ends its workers; a master that does
    // not end within 5 s is killed with its whole process group.
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Exited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
};

class NginxMirror : public ::testing::Test {
protected:
    void SetUp() override {
        nginx = FindNginx();
        if (nginx.empty()) GTEST_SKIP() << "nginx is not installed (scripts/bootstrap installs it)";
        // The release: a few MiB that do not end on a chunk boundary.
        content.resize(3 * 1048576 + 12345);
        uint32_t x = 0x2545F491u;
        for (char& c : content) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        WriteFile(dir / "ClipvaneOfflineSetup.exe", content);

        // GetTestTls's certificate names 127.0.0.1 to 127.0.0.20.
        mirrors = {{"127.0.0.19"}, {"127.0.0.20"}};
        mirrors[1].full = true;
        for (size_t i = 0; i < mirrors.size(); ++i) {
            mirrors[i].root = dir / ("mirror" + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(Publish(mirrors[i]));
        }
        // A port found free can be taken by another program before nginx binds it: then
        // nginx ends at once, and new ports are tried.
        std::string failure;
        for (int attempt = 0; attempt < 3; ++attempt) {
            for (Mirror& m : mirrors) {
                m.httpPort = FreePort(m.addr);
                m.httpsPort = FreePort(m.addr);
            }
            ASSERT_NO_FATAL_FAILURE(WriteConfig());
            server = std::make_unique<NginxProcess>(nginx, dir.Path(), dir / "nginx.conf");
            failure = WaitListening();
            if (failure.empty()) return;
            server.reset();
        }
        FAIL() << failure;
    }

    // The release engineer's steps: the release folder under download/, the file copied in
    // under a temporary name and renamed, and FULL on a mirror that takes no downloads.
    void Publish(const Mirror& m) {
        std::string folder = m.root + "/download/" + kRelease.substr(0, kRelease.find('/'));
        ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
        WriteFile(m.root + "/download/" + kRelease + ".part", content);
        ASSERT_EQ(rename((m.root + "/download/" + kRelease + ".part").c_str(),
                         (m.root + "/download/" + kRelease).c_str()),
                  0);
        if (m.full) WriteFile(m.root + "/FULL", "");
    }

    void WriteConfig() {
        std::string doc = ReadFile(CV_SOURCE_DIR "/docs/deploy/nginx-mirror.conf");
        const TestTls& tls = GetTestTls();
        std::string includes;
        for (size_t i = 0; i < mirrors.size(); ++i) {
            const Mirror& m = mirrors[i];
            std::string text = doc;
            ASSERT_NO_FATAL_FAILURE(ReplaceOnce(
                &text, "listen 80;", "listen " + m.addr + ":" + std::to_string(m.httpPort) + ";"));
            ASSERT_NO_FATAL_FAILURE(
                ReplaceOnce(&text, "listen 443 ssl;",
                            "listen " + m.addr + ":" + std::to_string(m.httpsPort) + " ssl;"));
            ASSERT_NO_FATAL_FAILURE(
                ReplaceOnce(&text, "root /srv/clipvane-mirror;", "root " + m.root + ";"));
            ASSERT_NO_FATAL_FAILURE(ReplaceOnce(
                &text, "ssl_certificate /etc/ssl/certs/mirror1.download.example.com.pem;",
                "ssl_certificate " + tls.certFile + ";"));
            ASSERT_NO_FATAL_FAILURE(ReplaceOnce(
                &text, "ssl_certificate_key /etc/ssl/private/mirror1.download.example.com.key;",
                "ssl_certificate_key " + tls.keyFile + ";"));
            std::string name = dir / ("mirror" + std::to_string(i) + ".conf");
            WriteFile(name, text);
            includes += "    include " + name + ";\n";
        }
        std::string temp;
        for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            temp += std::string("    ") + kind + "_temp_path " + dir.Path() + "/" + kind + ";\n";
        }
        // As root nginx would hand its workers to an unprivileged user that cannot read the
        // test's private folder.
        std::string user = geteuid() == 0 ? "user root root;\n" : "";
        // gzip is on for every type, as a site's own settings may have it: the mirror's
        // download location must still send the raw bytes.
        WriteFile(dir / "nginx.conf",
                  user + "worker_processes 1;\nevents { worker_connections 256; }\nhttp {\n" +
                      temp +
                      "    log_format mirror '$server_addr $request_method $uri $status "
                      "\"$http_range\"';\n"
                      "    access_log " +
                      (dir / "access.log") +
                      " mirror;\n"
                      "    gzip on;\n    gzip_types *;\n    gzip_min_length 1;\n" +
                      includes + "}\n");
    }

    // Empty once every listener accepts connections; otherwise what went wrong.
    std::string WaitListening() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (const Mirror& m : mirrors) {
            for (int port : {m.httpPort, m.httpsPort}) {
                while (!Accepts(m.addr, port)) {
                    if (server->Exited()) {
                        return "nginx ended:\n" + ReadFile(dir / "nginx.out") +
                               ReadFile(dir / "error.log");
                    }
                    if (std::chrono::steady_clock::now() > deadline) {
                        return "nginx does not listen on " + m.addr + ":" + std::to_string(port) +
                               "\n" + ReadFile(dir / "error.log");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            }
        }
        return "";
    }

    std::string Url(const Mirror& m) const { return m.HttpsBase() + "/download/" + kRelease; }

    TempDir dir;
    std::string nginx;
    std::string content;
    std::vector<Mirror> mirrors;
    std::unique_ptr<NginxProcess> server;
};

CommandRun RunFetch(const std::string& arguments) {
    return RunCommand(CV_BINARY_DIR "/tools/fetch/fetch " + arguments + " 2>&1");
}

}  // namespace

// What the installer asks of a mirror, over the plain HTTP listener: the size by HEAD, single
// ranges with 206 and Content-Range, the capacity answer, and nothing else served.
TEST_F(NginxMirror, AnswersWhatTheInstallerAsks) {
    const long long size = static_cast<long long>(content.size());
    struct Case {
        size_t mirror;
        std::string path;
        std::string range;
        bool head;
        long status;
        std::string body;  // checked when the status is 200 or 206
        std::string contentRange;
    };
    const std::string file = "/download/" + kRelease;
    const std::vector<Case> cases = {
        {0, file, "", true, 200, "", ""},
        {0, file, "1048576-1048675", false, 206, content.substr(1048576, 100),
         "bytes 1048576-1048675/" + std::to_string(size)},
        {0, file, std::to_string(size - 7) + "-" + std::to_string(size - 1), false, 206,
         content.substr(content.size() - 7), ""},
        {1, file, "0-9", false, 206, content.substr(0, 10), ""},
        {0, "/flag.php", "", false, 200, "1\n", ""},
        {1, "/flag.php", "", false, 200, "0\n", ""},
        {0, "/download/" + kRelease.substr(0, kRelease.find('/') + 1), "", false, 404, "", ""},
        {0, "/download/2026.12.1/Missing.exe", "", false, 404, "", ""},
        {1, "/FULL", "", false, 404, "", ""},
        {0, "/", "", false, 404, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " range " + c.range + (c.head ? " HEAD" : ""));
        testsupport::FetchOptions options;
        options.range = c.range;
        options.head = c.head;
        testsupport::Fetch reply =
            testsupport::DoFetch(mirrors[c.mirror].HttpBase() + c.path, options);
        EXPECT_EQ(reply.curlCode, 0);
        EXPECT_EQ(reply.status, c.status);
        if (c.head) {
            EXPECT_EQ(reply.contentLength, size);
        } else if (c.status == 200 || c.status == 206) {
            EXPECT_EQ(reply.body, c.body);
        }
        if (!c.contentRange.empty()) {
            EXPECT_EQ(reply.contentRange, c.contentRange);
        }
    }

    // A client that accepts gzip still gets the raw bytes and its range.
    std::string head = RawHead(mirrors[0].addr, mirrors[0].httpPort,
                               "GET " + file +
                                   " HTTP/1.1\r\nHost: mirror\r\nAccept-Encoding: gzip\r\n"
                                   "Range: bytes=0-99\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.compare(0, 12, "HTTP/1.1 206"), 0) << head;
    EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << head;
    // Multi-part answers are refused: the whole file comes instead, never a multipart body.
    head = RawHead(mirrors[0].addr, mirrors[0].httpPort,
                   "HEAD " + file +
                       " HTTP/1.1\r\nHost: mirror\r\nRange: bytes=0-9,20-29\r\n"
                       "Connection: close\r\n\r\n");
    EXPECT_EQ(head.find("multipart"), std::string::npos) << head;

    // Removing FULL puts the mirror back into service without a reload.
    ASSERT_EQ(unlink((mirrors[1].root + "/FULL").c_str()), 0);
    EXPECT_EQ(testsupport::DoFetch(mirrors[1].HttpBase() + "/flag.php").body, "1\n");
}

// A release published on two HTTPS mirrors, the first of them full: the manifest that
// make-manifest writes names both, fetch verifies the file, and the full mirror is asked for
// its size and its capacity but never for a byte of the file.
TEST_F(NginxMirror, FetchVerifiesAReleaseAndLeavesTheFullMirrorAlone) {
    const Mirror& full = mirrors[1];
    const Mirror& open = mirrors[0];
    std::string manifest = dir / "502.xml";
    testsupport::MakeManifest(dir / "ClipvaneOfflineSetup.exe", {Url(full), Url(open)},
                              {"--version", "1", "-o", manifest});
    std::string xml = ReadFile(manifest);
    ASSERT_NE(xml.find("name=\"" + kRelease + "\""), std::string::npos) << xml;

    CommandRun run = RunFetch(manifest + " " + (dir / "out.exe") + " --log " + (dir / "fetch.log") +
                            " --ca " + GetTestTls().caFile);
    EXPECT_EQ(run.exitCode, 0) << run.output << ReadFile(dir / "fetch.log");
    EXPECT_TRUE(ReadFile(dir / "out.exe") == content) << "the fetched file differs";
    std::string log = ReadFile(dir / "fetch.log");
    EXPECT_NE(log.find("Download : GetNetworkNotFull IP(" + full.addr + ":" +
                       std::to_string(full.httpsPort) + "), Result(0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Download : GetNetworkNotFull IP(" + open.addr + ":" +
                       std::to_string(open.httpsPort) + "), Result(1"),
              std::string::npos)
        << log;

    // Every request is in the log once nginx has ended.
    server->Stop();
    std::map<std::string, std::vector<LogLine>> byMirror;
    for (const LogLine& line : ReadAccessLog(dir / "access.log"))
        byMirror[line.addr].push_back(line);
    const std::string file = "/download/" + kRelease;

    bool fullHead = false, fullFlag = false;
    for (const LogLine& line : byMirror[full.addr]) {
        SCOPED_TRACE(line.method + " " + line.uri + " \"" + line.range + "\"");
        EXPECT_TRUE(line.range.empty());
        EXPECT_FALSE(line.method == "GET" && line.uri == file);
        fullHead = fullHead || (line.method == "HEAD" && line.uri == file && line.status == 200);
        fullFlag = fullFlag || (line.uri == "/flag.php" && line.status == 200);
    }
    EXPECT_TRUE(fullHead);
    EXPECT_TRUE(fullFlag);

    int ranges = 0;
    for (const LogLine& line : byMirror[open.addr]) {
        if (line.method != "GET" || line.uri != file) continue;
        EXPECT_EQ(line.range.compare(0, 6, "bytes="), 0) << line.range;
        ++ranges;
    }
    EXPECT_GE(ranges, 2);
}
