// demo-summary: what one demo run did, from the records the statistics server stored and
// the install log.
//   demo-summary --stats DIR --log FILE [--size BYTES] [--shots DIR] [--opened FILE]
//                [--product FILE]
#include <cjson/cJSON.h>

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

struct Options {
    std::string stats, log, shots, opened, product;
    double size = 0;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The first member named `key` anywhere in the document, as text.
std::string FindText(const cJSON* item, const char* key) {
    if (item == nullptr) return "";
    for (const cJSON* child = item->child; child != nullptr; child = child->next) {
        if (child->string != nullptr && std::string(child->string) == key) {
            if (cJSON_IsString(child)) return child->valuestring;
            if (cJSON_IsNumber(child)) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", child->valuedouble);
                return text;
            }
            char* printed = cJSON_PrintUnformatted(child);
            std::string text = printed ? printed : "";
            cJSON_free(printed);
            return text;
        }
        std::string found = FindText(child, key);
        if (!found.empty()) return found;
    }
    return "";
}

struct Record {
    std::string name;
    cJSON* doc = nullptr;
};

std::vector<Record> LoadRecords(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() == 9 && name.compare(4, 5, ".json") == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<Record> records;
    for (const std::string& name : names) {
        cJSON* doc = cJSON_Parse(ReadText(folder + "/" + name).c_str());
        if (doc != nullptr) records.push_back({name, doc});
    }
    return records;
}

std::string Describe(const cJSON* doc) {
    std::string route = FindText(doc, "route");
    if (route == "user") return "user profile request";
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "json_data");
    std::string status = FindText(data, "install_status");
    std::string text = status == "start" ? "start record" : "close record";
    if (status.empty()) text = "request " + FindText(doc, "target");
    if (!status.empty() && status != "start") {
        text += ": install_status \"" + status + "\"";
        std::string way = FindText(data, "close_way");
        if (!way.empty()) text += ", close_way \"" + way + "\"";
    }
    const cJSON* files = cJSON_GetObjectItemCaseSensitive(doc, "files");
    for (const cJSON* file = files ? files->child : nullptr; file; file = file->next)
        text +=
            ", attached " + FindText(file, "filename") + " (" + FindText(file, "size") + " bytes)";
    return text;
}

bool Parse(int argc, char** argv, Options* options) {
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
        else if (arg == "--size")
            options->size = std::atof(value.c_str());
        else
            return false;
    }
    return argc % 2 == 1 && !options->stats.empty();
}

void PrintLines(const std::string& title, const std::string& path) {
    std::istringstream lines(ReadText(path));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) std::cout << title << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::cerr << "usage: demo-summary --stats DIR [--log FILE] [--size BYTES] [--shots DIR]"
                     " [--opened FILE] [--product FILE]\n";
        return 2;
    }
    std::vector<Record> records = LoadRecords(options.stats);
    const cJSON* close = nullptr;
    for (const Record& record : records) {
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(record.doc, "json_data");
        std::string status = FindText(data, "install_status");
        if (!status.empty() && status != "start") close = data;
    }
    std::cout << "Outcome:        "
              << (close ? FindText(close, "install_status") : "no close record received") << "\n";
    if (close != nullptr) {
        std::string seconds = FindText(close, "download_second");
        std::cout << "Download:       " << FindText(close, "download_time_string") << " ("
                  << seconds << " s), average " << FindText(close, "average_speed_string");
        double secs = std::atof(seconds.c_str());
        if (options.size > 0 && secs > 0)
            std::printf(", %.1f MiB in %.0f s = %.2f MiB/s", options.size / 1048576, secs,
                        options.size / 1048576 / secs);
        std::cout << "\n";
        std::cout << "Mirrors used:   " << FindText(close, "used_url_info_str") << "\n";
        std::cout << "CDN used:       " << FindText(close, "amazon_download") << "\n";
        std::string error = FindText(close, "download_last_error");
        if (!error.empty()) std::cout << "Download error: " << error << "\n";
    }
    std::cout << "Statistics server received " << records.size() << " request(s):\n";
    for (const Record& record : records)
        std::cout << "  " << record.name << "  " << Describe(record.doc) << "\n";
    if (!options.opened.empty()) PrintLines("Web page opened: ", options.opened);
    if (!options.product.empty() && fs::exists(options.product))
        std::cout << "Product started: yes (" << options.product << ")\n";
    if (!options.shots.empty()) {
        std::vector<std::string> shots;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(options.shots, ec))
            shots.push_back(entry.path().string());
        std::sort(shots.begin(), shots.end());
        for (const std::string& shot : shots) std::cout << "Page picture:   " << shot << "\n";
    }
    if (!options.log.empty())
        std::cout << "Install log:    " << options.log
                  << (fs::exists(options.log) ? "" : " (missing)") << "\n";
    for (Record& record : records) cJSON_Delete(record.doc);
    return close != nullptr ? 0 : 1;
}
