// Download benchmark: a 400 MiB file from rate-limited loopback mirrors, fetched by the
// fetch tool in a child process, against the ideal time (size / aggregate bandwidth of
// the mirrors that serve), with the child's peak resident memory. The scenarios run side
// by side in one run: equal mirrors; one slow mirror; two dead; one that trickles at
// 1 KiB/s and one at 100 B/s a link; a run killed at 90 % and started again. Then
// whole-file MD5 speed against `openssl md5`. Prints figures; asserts nothing.
// The restart is also given as a share of the full run with equal mirrors.
//   bench_download [--size-mib N] [--resume-only]   (--resume-only: those two scenarios)
#include "download/verify/Md5Digest.h"

#include <curl/curl.h>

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
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

uint64_t AllocatedBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_blocks) * 512 : 0;
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Bytes the mirrors of the server listening at bases have sent, by their statistics.
uint64_t BytesSent(const std::vector<std::string>& bases) {
    uint64_t sum = 0;
    for (size_t i = 0; i < bases.size(); ++i) {
        std::string body;
        CURL* curl = curl_easy_init();
        std::string url = bases[0] + "/__stats/" + std::to_string(i);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        size_t at = body.find("\"bytes\":");
        if (at != std::string::npos) sum += std::strtoull(body.c_str() + at + 8, nullptr, 10);
    }
    return sum;
}

struct Scenario {
    const char* name;
    std::vector<std::string> specs;  // mirror-server --mirror values
    double aggregate;                // bytes/s of the mirrors that serve (2 links each)
    double allowance;                // allowed time: ratio x ideal, or ideal + seconds
    bool additive;
    bool resume = false;  // killed at 90 %, then timed when started again
};

struct Run {
    int code = -1;
    double seconds = 0;
    double peakMiB = 0;
    bool killed = true;  // a restart scenario's first run was killed at 90 %
};

Run Fetch(const std::string& dir, const std::string& output) {
    Run run;
    double start = Now();
    pid_t fetch = Spawn({kFetch, dir + "/manifest.xml", output, "--log", dir + "/fetch.log"});
    rusage usage{};
    run.code = Wait(fetch, &usage);
    run.seconds = Now() - start;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    return run;
}

// Starts a fetch and kills it once nine tenths of the file are on disk, under the partial
// name the download writes until the file verifies.
// False when the fetch ended by itself first: then nothing is left to restart.
bool FetchUntilNinetyPercent(const std::string& dir, const std::string& output, double size) {
    pid_t fetch = Spawn({kFetch, dir + "/manifest.xml", output, "--log", dir + "/first.log"});
    const std::string partial = output + ".part";
    while (AllocatedBytes(partial) < size * 0.9) {
        if (waitpid(fetch, nullptr, WNOHANG) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(fetch, SIGKILL);
    Wait(fetch);
    return true;
}

void Report(const Scenario& scenario, const Run& run, double ideal, const std::string& extra) {
    double limit = scenario.additive ? ideal + scenario.allowance : ideal * scenario.allowance;
    printf(
        "%-30s exit %d  time %6.2f s  ideal %6.2f s  ratio %.3f (target %s%.2f%s: %s)"
        "  peak RSS %.1f MiB (target 32: %s)%s\n",
        scenario.name, run.code, run.seconds, ideal, run.seconds / ideal,
        scenario.additive ? "ideal + " : "", scenario.allowance, scenario.additive ? " s" : "",
        run.seconds <= limit && run.code == 0 ? "met" : "MISSED", run.peakMiB,
        run.peakMiB <= 32 ? "met" : "MISSED", extra.c_str());
    fflush(stdout);
}

Run RunScenario(const Scenario& scenario, const std::string& dir, const std::string& file,
                double size) {
    std::string ready = dir + "/ready";
    unlink(ready.c_str());
    std::vector<std::string> args = {kServer, "--file", file, "--ready-file", ready};
    for (auto& desc : scenario.specs) {
        args.push_back("--mirror");
        args.push_back(desc);
    }
    pid_t server = Spawn(args);
    for (int i = 0; i < 200 && access(ready.c_str(), F_OK) != 0; ++i) usleep(50000);
    std::vector<std::string> bases = ReadLines(ready);
    std::vector<std::string> manifestArgs = {kManifest, "-o", dir + "/manifest.xml", file};
    std::string base = file.substr(file.find_last_of('/') + 1);
    for (auto& url : bases) manifestArgs.push_back(url + "/download/" + base);
    Wait(Spawn(manifestArgs));

    std::string output = dir + "/out.exe";
    double toFetch = size;
    bool killed = true;
    if (scenario.resume) killed = FetchUntilNinetyPercent(dir, output, size);
    uint64_t before = BytesSent(bases);
    Run run = Fetch(dir, output);
    uint64_t fetched = BytesSent(bases) - before;
    std::string extra;
    if (scenario.resume) {
        char text[160];
        snprintf(text, sizeof(text), "  fetched %.1f %% of the file again (target 12: %s)%s",
                 100.0 * fetched / size, fetched <= size * 0.12 ? "met" : "MISSED",
                 killed ? "" : "  NOT KILLED: the first run ended by itself");
        extra = text;
        toFetch = size * 0.1;
    }
    kill(server, SIGTERM);
    Wait(server);
    unlink(output.c_str());
    Report(scenario, run, toFetch / scenario.aggregate, extra);
    run.killed = killed;
    return run;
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
    bool resumeOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--size-mib" && i + 1 < argc) mib = static_cast<size_t>(atoi(argv[++i]));
        if (arg == "--resume-only") resumeOnly = true;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    char pattern[] = "/tmp/cv-bench-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::string file = dir + "/setup.exe";
    printf("generating %zu MiB in %s\n", mib, dir.c_str());
    MakeFile(file, mib);
    double size = static_cast<double>(mib) * 1048576.0;

    // Per-connection rates, two links per mirror; scaled with the size so that a run takes
    // about as long whatever the size.
    const double r = 4 * 1048576.0 * (mib / 400.0);
    const double r3 = 2300000 * (mib / 400.0);
    auto at = [](const char* addr, double bytes) {
        return std::string("addr=") + addr +
               ",rate=" + std::to_string(static_cast<long long>(bytes));
    };
    std::vector<std::string> four = {at("127.0.0.2", r), at("127.0.0.3", r), at("127.0.0.4", r),
                                     at("127.0.0.5", r)};
    auto plus = [&four](const std::string& fifth) {
        std::vector<std::string> specs = four;
        specs.push_back(fifth);
        return specs;
    };
    std::vector<Scenario> scenarios = {
        {"4 equal mirrors", four, 8 * r, 1.05, false},
        {"4 equal + 1 at 1/8 speed", plus(at("127.0.0.6", r / 8)), 2 * (4 * r + r / 8), 1.12,
         false},
        {"4 equal + 1 at 1 KiB/s", plus(at("127.0.0.6", 1024)), 8 * r, 1.05, false},
        {"4 equal + 1 at 100 B/s", plus(at("127.0.0.6", 100)), 8 * r, 1.05, false},
        {"5 listed, 2 dead",
         {at("127.0.0.2", r3), "addr=127.0.0.3,fault=refuse", at("127.0.0.4", r3),
          "addr=127.0.0.5,fault=refuse", at("127.0.0.6", r3)},
         6 * r3,
         3.0,
         true},
        {"4 equal, killed at 90 %, again", four, 8 * r, 3.0, true, true},
    };
    // The restart is measured against the full run with equal mirrors of the same run.
    double full = 0, restart = 0;
    bool killed = true;
    for (auto& scenario : scenarios) {
        if (resumeOnly && !scenario.resume && &scenario != &scenarios.front()) continue;
        Run run = RunScenario(scenario, dir, file, size);
        if (&scenario == &scenarios.front()) full = run.seconds;
        if (scenario.resume) {
            restart = run.seconds;
            killed = run.killed;
        }
    }
    if (full > 0) {
        printf("restart after a kill at 90 %%: %.2f s, %.3f of a full run (target 0.15: %s)\n",
               restart, restart / full, killed && restart / full <= 0.15 ? "met" : "MISSED");
    }

    if (!resumeOnly) {
        // Warm the cache, then take the best of three for each.
        TimeOpenssl(file);
        double openssl = 1e9, engine = 1e9;
        for (int i = 0; i < 3; ++i) {
            openssl = std::min(openssl, TimeOpenssl(file));
            engine = std::min(engine, TimeEngine(file));
        }
        printf(
            "whole-file MD5: engine %.0f MiB/s, openssl md5 %.0f MiB/s, %.0f%% (target 90%%: %s)\n",
            mib / engine, mib / openssl, 100.0 * openssl / engine,
            openssl / engine >= 0.9 ? "met" : "MISSED");
    }
    for (const char* name : {"/setup.exe", "/manifest.xml", "/ready", "/fetch.log", "/first.log"})
        unlink((dir + name).c_str());
    rmdir(dir.c_str());
    return 0;
}
