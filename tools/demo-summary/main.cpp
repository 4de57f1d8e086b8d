// demo-summary: what one demo run did, from the records the statistics server stored, the
// log archive attached to the close record, the install log and the stage's mirror list.
//   demo-summary --stats DIR [--log FILE] [--size BYTES] [--shots DIR] [--opened FILE]
//                [--product FILE] [--stage ENVFILE] [--scenario demo|dead|slow-tail]
// Exits 0 when the run ended as its scenario should (without --scenario: when a close record
// arrived), 1 otherwise, 2 for a wrong command line.
#include "EndGameLines.h"
#include "LogArchive.h"
#include "LogExcerpt.h"
#include "Scenario.h"
#include "StageMirrors.h"
#include "StatsRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty string means that the option was not given, and a size of 0 that the download's size is
// unknown; the printing code tests for both.
struct Options {
    std::string stats, log, shots, opened, product, stage, scenario;
    double size = 0;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool Parse(int argc, char** argv, Options* options) {
    // Options are taken in pairs, and the loop stops before a last argument that has no value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--stats")
            options->stats = value;
        else if (arg == "--log")
            options->log = value;
        else if (arg == "--shots")
            options->shots = value;
        else if (arg == "--opened")
            options->opened = value;
        else if (arg == "--product")
            options->product = value;
        else if (arg == "--stage")
            options->stage = value;
        else if (arg == "--scenario")
            options->scenario = value;
        else if (arg == "--size")
            options->size = std::atof(value.c_str());
        else
            return false;
    }
    // argc counts the program name, so complete pairs make it odd: "--stats DIR --log" gives 4 and
    // is refused. Only --stats is required.
    return argc % 2 == 1 && !options->stats.empty();
}

void PrintLines(const std::string& title, const std::string& path) {
    // A file that cannot be opened reads as empty text, so nothing is printed for it.
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) std::cout << title << line << "\n";
}

// The record writes a speed as a size ("8.29MB"): a figure, a space and one "/s".
std::string SpeedText(std::string size) {
    // An "/s" already present is cut off first, so that "8.29MB" and "8.29MB/s" both end as "8.29
    // MB/s".
    if (size.size() >= 2 && size.compare(size.size() - 2, 2, "/s") == 0)
        size.resize(size.size() - 2);
    // The unit begins at the first character that is neither digit nor point, position 4 in
    // "8.29MB". Text that starts with another character, or has no unit, gets no space.
    size_t unit = size.find_first_not_of("0123456789.");
    if (unit != std::string::npos && unit > 0) size.insert(unit, " ");
    return size + "/s";
}

// Before any download the record's start time is 0, so its download time is meaningless.
void PrintDownload(const cJSON* close, double size) {
    const std::string outcome = FindText(close, "install_status");
    // An absent progress_rate reads as "" and atoi turns that into 0, so a cancelled download
    // without a figure counts as nothing downloaded.
    const int percent = std::atoi(FindText(close, "progress_rate").c_str());
    if (outcome == "cancel" || (outcome == "donwload_cancel" && percent == 0)) {
        std::cout << "Download:       nothing downloaded\n";
        return;
    }
    std::string seconds = FindText(close, "download_second");
    std::cout << "Download:       " << FindText(close, "download_time_string") << " (" << seconds
              << " s), average " << SpeedText(FindText(close, "average_speed_string"));
    double secs = std::atof(seconds.c_str());
    // The size is that of the full download. After a cancel it only serves to say what the
    // percentage refers to, and no speed is worked out from it.
    if (outcome == "donwload_cancel" && size > 0) {
        std::printf(", cancelled at %d %% of %.1f MiB", percent, size / 1048576);
    } else if (size > 0 && secs > 0 && outcome != "downLoad_fail") {
        // With 104857600 bytes in 20 s this prints 100.0 MiB in 20 s = 5.00 MiB/s. A failed
        // download is kept out because the full size cannot be assumed to have arrived, and zero
        // seconds because of the division.
        std::printf(", %.1f MiB in %.0f s = %.2f MiB/s", size / 1048576, secs,
                    size / 1048576 / secs);
    }
    std::cout << "\n";
}

// Where the user ended the run, from the record's outcome; empty when the user did not.
std::string CancelStage(const cJSON* close) {
    // The outcomes are compared as the record spells them, "donwload_cancel" included; changing
    // the spelling here would make that case fall through to the empty result.
    const std::string outcome = FindText(close, "install_status");
    if (outcome == "cancel") return "the countdown";
    if (outcome == "donwload_cancel")
        return "the download at " + FindText(close, "progress_rate") + " %";
    if (outcome == "install_cancel") return "the installation";
    if (outcome == "uac_cancel") return "the elevation prompt";
    return "";
}

// The members of the close record that say how the run ended.
void PrintCloseFields(const cJSON* close) {
    static const char* const kKeys[] = {
        "install_status", "close_way",       "auto_install",        "download_second",
        "progress_rate",  "amazon_download", "download_last_error", "detail_failure_reason",
        "curl_error",     "last_fail_link",  "install_last_error",  "show_thankyou"};
    for (const char* key : kKeys) {
        // FindText gives "" both for an absent member and for an empty one. Asking for the member
        // first lets absent ones be skipped while empty ones show as "".
        if (cJSON_GetObjectItemCaseSensitive(close, key) == nullptr) continue;
        std::string value = FindText(close, key);
        std::printf("  %-22s %s\n", key, value.empty() ? "\"\"" : value.c_str());
    }
}

std::string Kind(const StageMirrors& stage, const std::string& host) {
    // The address is resolved first because the stage lists the CDN mirror by its host. The suffix
    // test below then matters only when the stage lists no such mirror.
    std::string kind = stage.KindOf(stage.AddressOf(host));
    // The record names the CDN fallback by its provider's domain suffix, not its host.
    if (kind.empty() && !host.empty() && host[0] == '.') kind = "cdn";
    return kind.empty() ? "-" : kind;
}

// Every listed mirror as the setup found it when it checked them.
void PrintCheckedMirrors(const cJSON* close, const StageMirrors& stage) {
    const cJSON* all = cJSON_GetObjectItemCaseSensitive(close, "all_url_info");
    // cJSON_IsArray is false for null as well, so a record without the member prints nothing, not
    // even the heading.
    if (!cJSON_IsArray(all)) return;
    std::cout << "Mirrors checked (all_url_info):\n";
    for (const cJSON* mirror = all->child; mirror != nullptr; mirror = mirror->next) {
        std::string host = FindText(mirror, "domain");
        if (host.empty()) continue;  // a manifest slot without a mirror
        std::printf("  %-26s %-10s ping %s, size right %s, capacity %s, served size %s KiB\n",
                    stage.AddressOf(host).c_str(), Kind(stage, host).c_str(),
                    FindText(mirror, "ping").c_str(), FindText(mirror, "invalid").c_str(),
                    FindText(mirror, "is_full").c_str(),
                    FindText(mirror, "web_file_size_kb").c_str());
    }
}

// The mirrors in use and what each delivered; names the trickling one.
void PrintUsedMirrors(const cJSON* close, const StageMirrors& stage, bool slowTail) {
    const cJSON* used = cJSON_GetObjectItemCaseSensitive(close, "used_url_info");
    // In the slow-tail scenario the question about the trickling mirror gets an answer even when
    // the record has no such array.
    if (!cJSON_IsArray(used)) {
        if (slowTail) std::cout << "Trickling mirror: the close record lists no mirror in use\n";
        return;
    }
    std::cout << "Mirrors in use (used_url_info):\n";
    std::string trickler;
    for (const cJSON* mirror = used->child; mirror != nullptr; mirror = mirror->next) {
        std::string host = FindText(mirror, "domain");
        std::string kb = FindText(mirror, "download_file_size_kb");
        std::string reason = FindText(mirror, "switch_amazon_reason");
        std::printf("  %-26s %-10s %10s KiB%s%s\n", stage.AddressOf(host).c_str(),
                    Kind(stage, host).c_str(), kb.c_str(),
                    reason.empty() ? "" : "  switched: ", reason.c_str());
        // The amount delivered is kept for the closing line. Should several trickling mirrors be
        // in use, the last one is named.
        if (stage.KindOf(host) == "trickling") trickler = host + ", which delivered " + kb + " KiB";
    }
    if (!slowTail) return;
    // Reached with an empty trickler only if no trickling mirror was in use. The first one listed
    // is then named, and the emptiness test keeps later ones from replacing it.
    for (const auto& mirror : stage.All())
        if (mirror.second == "trickling" && trickler.empty())
            trickler = mirror.first + ", not in use";
    std::cout << "Trickling mirror: " << (trickler.empty() ? "none listed" : trickler) << "\n";
}

// The archive attached to the close record; true when it is readable and not empty.
bool PrintArchive(const StatsRecords& records) {
    // A record without files and one whose stored name is refused both give an empty path here,
    // and both are reported as no attachment.
    std::string path = records.CloseAttachment();
    if (path.empty()) {
        std::cout << "Log archive:    none attached\n";
        return false;
    }
    std::vector<LogArchive::Entry> entries;
    std::string error;
    if (!LogArchive::List(path, &entries, &error)) {
        std::cout << "Log archive:    " << path << " is no readable ZIP archive: " << error << "\n";
        return false;
    }
    std::error_code ec;
    // The overload with an error code is used so that a failing size query does not throw and end
    // the summary early.
    std::cout << "Log archive:    " << path << " (" << fs::file_size(path, ec) << " bytes, "
              << entries.size() << " entr" << (entries.size() == 1 ? "y" : "ies") << ")\n";
    for (const LogArchive::Entry& entry : entries) {
        std::printf("  %-22s %llu bytes (%llu compressed)\n", entry.name.c_str(),
                    static_cast<unsigned long long>(entry.size),
                    static_cast<unsigned long long>(entry.compressed));
    }
    // An archive that opens but holds no entries does not satisfy a scenario that expects one.
    return !entries.empty();
}

void PrintLogExcerpt(const Scenario& scenario, const std::string& logPath,
                     const StageMirrors& stage) {
    // Without a scenario the prefix list is empty, so no excerpt is printed even when a log was
    // given.
    if (scenario.logPrefixes.empty() || !fs::exists(logPath)) return;
    std::cout << "Install log lines that tell it:\n";
    // The lambda refers to the stage without copying it, which is enough because Select calls it
    // only while it runs. Rewriting happens before repeats are counted, so lines that become equal
    // through it are folded together.
    auto named = [&](const std::string& line) { return EndGameLines::Named(line, stage); };
    for (const std::string& line :
         LogExcerpt::Select(ReadText(logPath), scenario.logPrefixes, scenario.logLimit, named))
        std::cout << "  " << line << "\n";
}

void PrintRunFiles(const StatsRecords& records, const Options& options) {
    std::cout << "Statistics server received " << records.All().size() << " request(s):\n";
    for (const StatsRecords::Record& record : records.All())
        std::cout << "  " << record.name << "  " << StatsRecords::Describe(record.doc) << "\n";
    if (!options.opened.empty()) PrintLines("Web page opened: ", options.opened);
    // The file's existence alone is taken as the sign that the product started; its content is not
    // read.
    if (!options.product.empty() && fs::exists(options.product))
        std::cout << "Product started: yes (" << options.product << ")\n";
    if (!options.shots.empty()) {
        std::vector<std::string> shots;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(options.shots, ec))
            shots.push_back(entry.path().string());
        // The directory gives its entries in no particular order; sorting by path makes the list
        // the same on each run.
        std::sort(shots.begin(), shots.end());
        for (const std::string& shot : shots) std::cout << "Page picture:   " << shot << "\n";
    }
    if (!options.log.empty())
        std::cout << "Install log:    " << options.log
                  << (fs::exists(options.log) ? "" : " (missing)") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    Scenario scenario;
    // The scenario is looked up only after parsing has succeeded. An unknown name is treated as a
    // wrong command line, while leaving the option out is allowed.
    if (!Parse(argc, argv, &options) ||
        (!options.scenario.empty() && !Scenario::ByName(options.scenario, &scenario))) {
        std::cerr << "usage: demo-summary --stats DIR [--log FILE] [--size BYTES] [--shots DIR]"
                     " [--opened FILE] [--product FILE] [--stage ENVFILE]"
                     " [--scenario demo|dead|slow-tail]\n";
        return 2;
    }
    StageMirrors stage;
    // A failed load is not fatal: the mirror list stays empty, and mirrors are then shown with "-"
    // as their kind, or "cdn" for a name with a leading dot.
    if (!options.stage.empty()) stage.Load(options.stage);
    StatsRecords records(options.stats);
    // This points into a document owned by records, which therefore has to live until the last use
    // of close.
    const cJSON* close = records.CloseInstall();
    const std::string outcome = close ? FindText(close, "install_status") : "";
    if (!scenario.name.empty())
        std::cout << "Scenario:       " << scenario.name << ": " << scenario.story << "\n";
    std::cout << "Outcome:        " << (close ? outcome : "no close record received");
    const std::string cancelled = close ? CancelStage(close) : "";
    // The order decides which note is shown: an expected ending comes first, then a cancel by the
    // user, and the expected value is named only when neither applies. Without a scenario only the
    // cancel note can appear.
    if (!scenario.name.empty() && outcome == scenario.expected)
        std::cout << " (as expected)";
    else if (!cancelled.empty())
        std::cout << " (cancelled by the user at " << cancelled << ")";
    else if (!scenario.name.empty())
        std::cout << " (expected " << scenario.expected << ")";
    std::cout << "\n";
    // Stays false when there is no close record, so the final check needs no separate case for an
    // archive that was never looked at.
    bool archived = false;
    if (close != nullptr) {
        PrintDownload(close, options.size);
        std::cout << "Close record:   " << records.CloseName() << "\n";
        PrintCloseFields(close);
        if (scenario.name == "dead") PrintCheckedMirrors(close, stage);
        PrintUsedMirrors(close, stage, scenario.name == "slow-tail");
        archived = PrintArchive(records);
    }
    if (!options.log.empty()) PrintLogExcerpt(scenario, options.log, stage);
    PrintRunFiles(records, options);
    // With no expected ending to compare, any close record counts as success, whatever its
    // outcome.
    if (scenario.name.empty()) return close != nullptr ? 0 : 1;
    // The archive counts only where the scenario asks for it; for the others archived is printed
    // information and does not affect the exit code.
    bool ok =
        close != nullptr && outcome == scenario.expected && (!scenario.archiveExpected || archived);
    if (!ok && scenario.archiveExpected && !archived)
        std::cout << "The close record carries no readable log archive.\n";
    return ok ? 0 : 1;
}
