/*
 * Builds a local test world in a work folder: a padded copy of the installer, a mirror server that
 * offers it on several loopback addresses, a statistics server, and two manifest versions that
 * list the mirrors. Each step of Start leaves behind what later ones read: the release path, then
 * the mirror URLs, then the statistics host. The servers announce their listeners through ready
 * files, which are deleted before the start and polled after it. The environment file is written
 * last and hands all the addresses and paths to other programs.
 */
#include "Stage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* const kReleaseName = "ClipvaneOfflineSetup.exe";
const char* const kStatsAddress = "127.0.0.9";
// Web pages are only opened in the browser; nothing needs to answer there.
const char* const kWebHost = "127.0.0.9:18081";

// One mirror of a scenario: the name is used for display and for spotting the CDN entry, address
// and fault go to the mirror server as they are, and the speed selects one of the configured
// rates.
struct MirrorPlan {
    const char* name;
    const char* addr;
    const char* fault;
    enum Speed { kHealthy, kSlow, kTrickling } speed;
};

// The order of the manifest: the engine has to find the good mirrors among the bad.
const MirrorPlan kDemoMirrors[] = {
    {"healthy", "127.0.0.11", "none", MirrorPlan::kHealthy},
    {"slow", "127.0.0.15", "none", MirrorPlan::kSlow},
    {"healthy", "127.0.0.12", "none", MirrorPlan::kHealthy},
    {"dead", "127.0.0.16", "refuse", MirrorPlan::kHealthy},
    {"healthy", "127.0.0.13", "none", MirrorPlan::kHealthy},
    {"healthy", "127.0.0.14", "none", MirrorPlan::kHealthy},
    {"cdn", "127.0.0.1", "none", MirrorPlan::kHealthy},
};
// Healthy mirrors and one that trickles: only the end game keeps it from holding the
// download's end for minutes.
const MirrorPlan kSlowTailMirrors[] = {
    {"healthy", "127.0.0.11", "none", MirrorPlan::kHealthy},
    {"trickling", "127.0.0.15", "none", MirrorPlan::kTrickling},
    {"healthy", "127.0.0.12", "none", MirrorPlan::kHealthy},
    {"healthy", "127.0.0.13", "none", MirrorPlan::kHealthy},
    {"healthy", "127.0.0.14", "none", MirrorPlan::kHealthy},
    {"cdn", "127.0.0.1", "none", MirrorPlan::kHealthy},
};

// Returns a copy, so the dead scenario can overwrite the faults without touching the table. Any
// name other than "slow-tail" and "dead" yields the demo plan; the command line parser admits only
// the three known ones.
std::vector<MirrorPlan> PlanOf(const std::string& scenario) {
    if (scenario == "slow-tail")
        return std::vector<MirrorPlan>(std::begin(kSlowTailMirrors), std::end(kSlowTailMirrors));
    std::vector<MirrorPlan> plan(std::begin(kDemoMirrors), std::end(kDemoMirrors));
    // Every mirror refuses until the control listener says otherwise.
    if (scenario == "dead")
        for (MirrorPlan& mirror : plan) mirror.fault = "refuse";
    return plan;
}

// Not listed: it answers control requests even when every listed mirror refuses.
const char* const kControlAddress = "127.0.0.17";

// A missing file yields an empty list, the same as an empty one, so callers check the number of
// lines rather than an error.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Waits for a server's ready file; false when the server ended first or took too long.
bool WaitReady(ChildProcess& child, const std::string& file, std::string* error) {
    // The steady clock keeps the limit at 30 seconds even if the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file)) return true;
        // Running also reaps an ended server, so a crash at start is reported within about 20 ms
        // instead of after the full wait.
        if (!child.Running()) {
            *error = "a server ended at start; see " + file + ".log";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "a server did not start within 30 s";
    return false;
}

// Shell quoting: inside single quotes only the quote itself is special, so it is written as close,
// escaped quote, reopen. The value it's becomes 'it'\''s'.
std::string Quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

}  // namespace

bool Stage::Start(std::string* error) {
    std::error_code ec;
    // A leftover file from an earlier run would pass for this run's settings while the servers are
    // still starting.
    fs::remove(options.envFile, ec);
    for (const char* folder : {"release", "manifest-v1", "manifest-v2", "stats", "logs"}) {
        fs::create_directories(Path(folder), ec);
        if (ec) {
            *error = "cannot create " + Path(folder) + ": " + ec.message();
            return false;
        }
    }
    // The order matters: the mirrors serve the release file, the manifests need the mirror URLs,
    // and the environment file needs everything. The chain stops at the first failure, whose
    // message is kept, and Stop then ends whichever servers were already up.
    bool ok = PrepareRelease(error) && StartMirrors(error) && StartStats(error) &&
              WriteManifests(error) && WriteEnvFile(error);
    if (!ok) Stop();
    return ok;
}

bool Stage::PrepareRelease(std::string* error) {
    release = Path(std::string("release/") + kReleaseName);
    std::error_code ec;
    fs::copy_file(DEMO_STAGE_INSTALLER, release, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = "cannot copy the demo installer: " + ec.message();
        return false;
    }
    uint64_t installerSize = fs::file_size(release, ec);
    // Resizing below the installer's own length would cut off its end, so only growth or an equal
    // size is accepted.
    if (ec || options.size < installerSize) {
        *error = "the release cannot be smaller than the installer (" +
                 std::to_string(installerSize) + " bytes)";
        return false;
    }
    // An executable runs unchanged with bytes after its end.
    fs::resize_file(release, options.size, ec);
    if (ec) {
        *error = "cannot pad the release: " + ec.message();
        return false;
    }
    // The owner gets the execute bit and everyone else may read and run the file.
    chmod(release.c_str(), 0755);
    return true;
}

bool Stage::StartMirrors(std::string* error) {
    const std::string urlPath = std::string("/download/") + kReleaseName;
    std::vector<std::string> argv = {
        DEMO_STAGE_MIRROR_SERVER, "--file", release, "--path", urlPath, "--ready-file",
        Path("mirrors.ready"), "--request-log", Path("logs/mirror-requests.log")};
    // Names and rates are appended in the same order as the --mirror arguments, because the
    // listeners are later matched to them by index alone.
    for (const MirrorPlan& plan : PlanOf(options.scenario)) {
        uint64_t rate = plan.speed == MirrorPlan::kSlow        ? options.slowRate
                        : plan.speed == MirrorPlan::kTrickling ? options.trickleRate
                                                               : options.HealthyRate();
        std::string desc = std::string("addr=") + plan.addr + ",fault=" + plan.fault +
                           ",rate=" + std::to_string(rate);
        argv.insert(argv.end(), {"--mirror", desc});
        mirrorNames.push_back(plan.name);
        mirrorRates.push_back(rate);
    }
    // The control listener goes last, which is why the last line of the ready file is taken as its
    // URL. It gets no fault or rate, and no entry in the name list.
    argv.insert(argv.end(), {"--mirror", std::string("addr=") + kControlAddress});
    std::error_code ec;
    // WaitReady looks only at whether the file exists, so an old one would end the wait before the
    // server listens.
    fs::remove(Path("mirrors.ready"), ec);
    if (!mirrorServer.Start(argv, Path("logs/mirror-server.log"), error) ||
        !WaitReady(mirrorServer, Path("mirrors.ready"), error))
        return false;
    std::vector<std::string> bases = ReadLines(Path("mirrors.ready"));
    // One line per listed mirror plus one for the control listener: the demo scenario has seven
    // mirrors and so expects eight lines. With any other count the matching by index would pair
    // names with wrong addresses.
    if (bases.size() != mirrorNames.size() + 1) {
        *error = "the mirror server listed " + std::to_string(bases.size()) + " listeners";
        return false;
    }
    controlUrl = bases.back();
    for (size_t i = 0; i < mirrorNames.size(); ++i) {
        std::string base = bases[i];
        // The CDN is known by its host name; "dl.localhost" stays on this machine.
        if (mirrorNames[i] == "cdn") base.replace(base.find("127.0.0.1"), 9, "dl.localhost");
        mirrorUrls.push_back(base + urlPath);
    }
    return true;
}

bool Stage::StartStats(std::string* error) {
    std::error_code ec;
    fs::remove(Path("stats.ready"), ec);
    // Port 0 lets the system pick a free port; the server's first ready-file line is then used as
    // the port number.
    std::vector<std::string> argv = {
        DEMO_STAGE_STATS_SERVER, "--addr",       kStatsAddress,      "--port", "0", "--store",
        Path("stats"),           "--ready-file", Path("stats.ready")};
    if (!statsServer.Start(argv, Path("logs/stats-server.log"), error) ||
        !WaitReady(statsServer, Path("stats.ready"), error))
        return false;
    std::vector<std::string> lines = ReadLines(Path("stats.ready"));
    if (lines.empty()) {
        *error = "the statistics server gave no port";
        return false;
    }
    statsHost = std::string(kStatsAddress) + ":" + lines[0];
    return true;
}

bool Stage::WriteManifests(std::string* error) {
    // Both versions describe the same release and the same mirrors; only the --version argument
    // and the folder differ.
    for (int version : {1, 2}) {
        const std::string folder = Path("manifest-v" + std::to_string(version));
        const std::string first = folder + "/xml-501.xml";
        std::vector<std::string> argv = {
            DEMO_STAGE_MAKE_MANIFEST, "--version", std::to_string(version), "-o", first, release};
        argv.insert(argv.end(), mirrorUrls.begin(), mirrorUrls.end());
        if (RunToEnd(argv, Path("logs/make-manifest.log")) != 0) {
            *error = "make-manifest failed; see " + Path("logs/make-manifest.log");
            return false;
        }
        // The 32-bit and the 64-bit product share the release.
        std::error_code ec;
        fs::copy_file(first, folder + "/xml-502.xml", fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *error = "cannot copy the manifest: " + ec.message();
            return false;
        }
    }
    return true;
}

bool Stage::WriteEnvFile(std::string* error) {
    std::ostringstream env;
    // One NAME=value line per setting, with text values quoted for a shell. Lists such as the
    // mirrors and the pids are single values with spaces between the words; the pids are the
    // stage, the mirror server and the statistics server, in that order.
    env << "CV_RESOURCE_OVERRIDES=" << Quoted(Path("manifest-v1")) << "\n"
        << "CV_DEMO_STATS_HOST=" << Quoted(statsHost) << "\n"
        << "CV_DEMO_WEB_HOST=" << Quoted(kWebHost) << "\n"
        << "DEMO_STAGE_MANIFEST_V2=" << Quoted(Path("manifest-v2")) << "\n"
        << "DEMO_STAGE_RELEASE=" << Quoted(release) << "\n"
        << "DEMO_STAGE_SIZE=" << options.size << "\n"
        << "DEMO_STAGE_STATS_URL=" << Quoted("http://" + statsHost) << "\n"
        << "DEMO_STAGE_STATS_STORE=" << Quoted(Path("stats")) << "\n"
        << "DEMO_STAGE_MIRRORS=" << Quoted(Joined(mirrorUrls)) << "\n"
        << "DEMO_STAGE_MIRROR_KINDS=" << Quoted(Joined(MirrorKinds())) << "\n"
        << "DEMO_STAGE_CONTROL=" << Quoted(controlUrl) << "\n"
        << "DEMO_STAGE_PIDS="
        << Quoted(std::to_string(getpid()) + " " + std::to_string(mirrorServer.Pid()) + " " +
                  std::to_string(statsServer.Pid()))
        << "\n";
    // Written beside the target and renamed over it, so a reader waiting for the file sees either
    // nothing or the complete contents. The inner block closes the stream before the rename.
    const std::string temp = options.envFile + ".part";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << env.str();
        // Stream output is buffered, so a full disk may only show at the flush.
        if (!out.flush()) {
            *error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, options.envFile, ec);
    if (ec) *error = "cannot write " + options.envFile + ": " + ec.message();
    return !ec;
}

// In the dead scenario every mirror refuses, whatever it would be otherwise.
std::vector<std::string> Stage::MirrorKinds() const {
    // The suffix has no space in it because the kinds are joined with spaces: each must stay one
    // word to line up with the URL list.
    std::vector<std::string> kinds = mirrorNames;
    if (options.scenario == "dead")
        for (auto& kind : kinds) kind += "-refusing";
    return kinds;
}

std::string Stage::Describe() const {
    std::ostringstream out;
    out << "release   " << release << " (" << options.size << " bytes)\n";
    for (size_t i = 0; i < mirrorUrls.size(); ++i) {
        std::string kind = mirrorNames[i];
        if (options.scenario == "dead") kind += ", refusing";
        // The rate is shown for the trickling mirror only, since it explains the long tail of that
        // scenario.
        if (mirrorNames[i] == "trickling")
            kind += ", " + std::to_string(mirrorRates[i]) + " bytes/s a connection";
        out << "mirror    " << mirrorUrls[i] << " (" << kind << ")\n";
    }
    out << "control   " << controlUrl << "/__control/<mirror>?fault=KIND\n"
        << "stats     http://" << statsHost << " -> " << Path("stats") << "\n"
        << "manifests " << Path("manifest-v1") << ", " << Path("manifest-v2") << "\n"
        << "env       " << options.envFile << "\n";
    return out.str();
}

// An ended server is reaped by this check and keeps counting as not running. If the mirror server
// is down, the second one is not looked at; Stop still deals with it.
bool Stage::Healthy() { return mirrorServer.Running() && statsServer.Running(); }

// May be called repeatedly, as happens when the destructor follows an explicit call: a server
// without a pid is skipped. The servers are stopped one after the other, so the waits can add up
// to about ten seconds.
void Stage::Stop() {
    mirrorServer.Stop();
    statsServer.Stop();
}
