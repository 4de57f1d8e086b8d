// Download benchmark: a 400 MiB file from rate-limited loopback mirrors, fetched by the
// fetch tool in a child process, against the ideal time (size / aggregate mirror
// bandwidth), with the child's peak resident memory; then whole-file MD5 speed against
// `openssl md5`. Prints figures; asserts nothing.
//   bench_download [--size-mib N]
#include "download/Md5Digest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const std::string kBin = CV_BINARY_DIR;
const std::string kServer = kBin + "/tools/mirror-server/mirror-server";
const std::string kManifest = kBin + "/tools/make-manifest/make-manifest";
const std::string kFetch = kBin + "/tools/fetch/fetch";

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid, rusage* usage = nullptr) {
    int status = 0;
    rusage local{};
    wait4(pid, &status, 0, usage ? usage : &local);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

void MakeFile(const std::string& path, size_t mib) {
    FILE* file = fopen(path.c_str(), "wb");
    std::vector<uint64_t> block(1048576 / 8);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < mib; ++i) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        fwrite(block.data(), 1, 1048576, file);
    }
    fclose(file);
}

struct Scenario {
    const char* name;
    std::vector<std::string> specs;  // mirror-server --mirror values
    double aggregate;                // bytes/s of the mirrors that serve (2 links each)
    double allowance;                // allowed time: ratio x ideal, or ideal + seconds
    bool additive;
};

void Run(const Scenario& scenario, const std::string& dir, const std::string& file, double size) {
    std::string ready = dir + "/ready";
    unlink(ready.c_str());
    std::vector<std::string> args = {kServer, "--file", file, "--ready-file", ready};
    for (auto& desc : scenario.specs) {
        args.push_back("--mirror");
        args.push_back(desc);
    }
    pid_t server = Spawn(args);
    for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i) usleep(50000);
    std::vector<std::string> manifestArgs = {kManifest, "-o", dir + "/manifest.xml", file};
    std::string base = file.substr(file.find_last_of('/') + 1);
    for (auto& url : ReadLines(ready)) manifestArgs.push_back(url + "/download/" + base);
    Wait(Spawn(manifestArgs));

    std::string output = dir + "/out.exe";
    double start = Now();
    pid_t fetch = Spawn({kFetch, dir + "/manifest.xml", output, "--log", dir + "/fetch.log"});
    rusage usage{};
    int code = Wait(fetch, &usage);
    double seconds = Now() - start;
    kill(server, SIGTERM);
    Wait(server);
    unlink(output.c_str());

    double ideal = size / scenario.aggregate;
    double limit = scenario.additive ? ideal + scenario.allowance : ideal * scenario.allowance;
    printf("%-32s exit %d  time %6.2f s  ideal %6.2f s  ratio %.3f (target %s%.2f%s: %s)  peak RSS %.1f MiB (target 32: %s)\n",
           scenario.name, code, seconds, ideal, seconds / ideal, scenario.additive ? "ideal + " : "",
           scenario.allowance, scenario.additive ? " s" : "", seconds <= limit && code == 0 ? "met" : "MISSED",
           usage.ru_maxrss / 1024.0, usage.ru_maxrss <= 32 * 1024 ? "met" : "MISSED");
    fflush(stdout);
}

double TimeOpenssl(const std::string& file) {
    double start = Now();
    Wait(Spawn({"/usr/bin/openssl", "md5", file}));
    return Now() - start;
}

double TimeEngine(const std::string& file) {
    double start = Now();
    unsigned char digest[kMd5Size];
    Md5OfNamedFile(file.c_str(), digest);
    return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    size_t mib = 400;
    if (argc == 3 && std::string(argv[1]) == "--size-mib") mib = static_cast<size_t>(atoi(argv[2]));
    char pattern[] = "/tmp/cv-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string file = dir + "/setup.exe";
    printf("generating %zu MiB in %s\n", mib, dir.c_str());
    MakeFile(file, mib);
    double size = static_cast<double>(mib) * 1048576.0;

    // Per-connection rates; two links per mirror.
    const double r = 1500000 * (mib / 400.0);
    const double r3 = 2300000 * (mib / 400.0);
    auto rate = [](double bytes) { return std::to_string(static_cast<long long>(bytes)); };
    std::vector<Scenario> scenarios = {
        {"5 equal mirrors",
         {"addr=127.0.0.2,rate=" + rate(r), "addr=127.0.0.3,rate=" + rate(r), "addr=127.0.0.4,rate=" + rate(r),
          "addr=127.0.0.5,rate=" + rate(r), "addr=127.0.0.6,rate=" + rate(r)},
         10 * r, 1.08, false},
        {"4 equal + 1 at 1/8 speed",
         {"addr=127.0.0.2,rate=" + rate(r), "addr=127.0.0.3,rate=" + rate(r), "addr=127.0.0.4,rate=" + rate(r),
          "addr=127.0.0.5,rate=" + rate(r), "addr=127.0.0.6,rate=" + rate(r / 8)},
         2 * (4 * r + r / 8), 1.12, false},
        {"5 listed, 2 dead",
         {"addr=127.0.0.2,rate=" + rate(r3), "addr=127.0.0.3,fault=refuse", "addr=127.0.0.4,rate=" + rate(r3),
          "addr=127.0.0.5,fault=refuse", "addr=127.0.0.6,rate=" + rate(r3)},
         6 * r3, 3.0, true},
    };
    for (auto& scenario : scenarios) Run(scenario, dir, file, size);

    // Warm the cache, then take the best of three for each.
    TimeOpenssl(file);
    double openssl = 1e9, engine = 1e9;
    for (int i = 0; i < 3; ++i) {
        openssl = std::min(openssl, TimeOpenssl(file));
        engine = std::min(engine, TimeEngine(file));
    }
    printf("whole-file MD5: engine %.0f MiB/s, openssl md5 %.0f MiB/s, %.0f%% (target 90%%: %s)\n",
           mib / engine, mib / openssl, 100.0 * openssl / engine, openssl / engine >= 0.9 ? "met" : "MISSED");
    unlink(file.c_str());
    unlink((dir + "/manifest.xml").c_str());
    unlink((dir + "/ready").c_str());
    unlink((dir + "/fetch.log").c_str());
    rmdir(dir.c_str());
    return 0;
}
