// The requests the statistics server stored (NNNN.json, in arrival order) and the close
// record among them.
#pragma once

#include <cjson/cJSON.h>

#include <string>
#include <vector>

// The first member named `key` anywhere under `item`, as text ("" when absent).
std::string FindText(const cJSON* item, const char* key);

class StatsRecords {
public:
    struct Record {
        std::string name;
        cJSON* doc = nullptr;
    };

    explicit StatsRecords(const std::string& folder);
    StatsRecords(const StatsRecords&) = delete;
    StatsRecords& operator=(const StatsRecords&) = delete;
    ~StatsRecords();

    const std::vector<Record>& All() const { return records; }
    // The last record whose install_status is not "start", or null.
    const cJSON* Close() const { return close; }
    // Its file name in the store ("" when none arrived).
    const std::string& CloseName() const { return closeName; }
    // The record's json_data document, and the "install" object in it; null when absent.
    const cJSON* CloseData() const;
    const cJSON* CloseInstall() const;
    // The path of the first file attached to the close record ("" when none).
    std::string CloseAttachment() const;
    // One line about a stored request.
    static std::string Describe(const cJSON* doc);

private:
    std::string folder;
    std::vector<Record> records;
    const cJSON* close = nullptr;
    std::string closeName;
};
