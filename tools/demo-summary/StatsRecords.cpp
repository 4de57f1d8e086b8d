/*
 * Loads a folder of stored JSON requests once, in the constructor, and answers questions about
 * them from memory. The parsed documents belong to the object and are freed in its destructor; the
 * close record is a plain pointer to one of them, so what the accessors return is valid only while
 * the object lives. Lookups go by text through FindText, which searches nested objects and arrays
 * too.
 */
#include "StatsRecords.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

std::string FindText(const cJSON* item, const char* key) {
    if (item == nullptr) return "";
    // The search is depth first: a child's whole subtree is searched before its next sibling. An
    // empty value found deeper down counts as not found there, and the search goes on.
    for (const cJSON* child = item->child; child != nullptr; child = child->next) {
        if (child->string != nullptr && std::string(child->string) == key) {
            if (cJSON_IsString(child)) return child->valuestring;
            if (cJSON_IsNumber(child)) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", child->valuedouble);
                return text;
            }
            // Booleans, null, arrays and objects come back as JSON text, such as true. cJSON
            // allocates that text, so it is copied and then freed.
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

StatsRecords::StatsRecords(const std::string& storeFolder) : folder(storeFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code a missing or unreadable folder does not throw here; it leaves the list
    // of records empty.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // Four characters plus ".json" make nine, as in "0012.json"; other files in the folder,
        // attachments among them, are passed over.
        if (name.size() == 9 && name.compare(4, 5, ".json") == 0) names.push_back(name);
    }
    // Directory order is unspecified. Numbers of equal width sort as text in arrival order, which
    // the choice of the last close record below relies on.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        cJSON* doc = cJSON_Parse(ReadText(folder + "/" + name).c_str());
        if (doc == nullptr) continue;
        records.push_back({name, doc});
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "json_data");
        std::string status = FindText(data, "install_status");
        // There is no break, so a later close record replaces an earlier one.
        if (!status.empty() && status != "start") {
            close = doc;
            closeName = name;
        }
    }
}

StatsRecords::~StatsRecords() {
    for (Record& record : records) cJSON_Delete(record.doc);
}

const cJSON* StatsRecords::CloseData() const {
    return close ? cJSON_GetObjectItemCaseSensitive(close, "json_data") : nullptr;
}

const cJSON* StatsRecords::CloseInstall() const {
    // cJSON returns null for a null object, so a missing close record or json_data passes through
    // as null.
    return cJSON_GetObjectItemCaseSensitive(CloseData(), "install");
}

std::string StatsRecords::CloseAttachment() const {
    const cJSON* files = close ? cJSON_GetObjectItemCaseSensitive(close, "files") : nullptr;
    if (files == nullptr || files->child == nullptr) return "";
    std::string stored = FindText(files->child, "stored");
    // The server names what it stores; a name that leaves its folder is not read.
    if (stored.empty() || stored.find('/') != std::string::npos) return "";
    return folder + "/" + stored;
}

std::string StatsRecords::Describe(const cJSON* doc) {
    std::string route = FindText(doc, "route");
    if (route == "user") return "user profile request";
    const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "json_data");
    std::string status = FindText(data, "install_status");
    std::string text = status == "start" ? "start record" : "close record";
    // A request without an install_status is neither a start nor a close record, so it is named by
    // its target instead.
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
