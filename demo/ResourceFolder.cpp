/*
 * Fills the process's resource overrides from files on disk. LoadResourceFolder walks one folder
 * without entering subfolders, ParseResourceFileName turns each file name into a type and id, and
 * the file's bytes become the resource.
 */
#include "demo/ResourceFolder.h"

#include "platform/resource/ResourceTable.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

bool ParseResourceFileName(const std::string& name, std::string* type, unsigned* id) {
    size_t dash = name.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    std::string kind = name.substr(0, dash);
    for (char c : kind) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    size_t end = name.find('.', dash + 1);
    std::string digits = name.substr(dash + 1, end == std::string::npos ? end : end - dash - 1);
    // The limit of five digits keeps std::stoul from overflowing; "PNG-00101.png" gives id 101.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *type = kind == "string" ? platform::kStringType : kind;
    *id = static_cast<unsigned>(std::stoul(digits));
    return true;
}

int LoadResourceFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        *error = ec.message();
        return -1;
    }
    int count = 0;
    for (const auto& entry : it) {
        std::string type;
        unsigned id = 0;
        if (!entry.is_regular_file(ec) ||
            !ParseResourceFileName(entry.path().filename().string(), &type, &id))
            continue;
        // Binary mode keeps line ends as they are in the file.
        std::ifstream in(entry.path(), std::ios::binary);
        // A file that cannot be opened is skipped: it is neither counted nor reported through
        // error.
        if (!in.is_open()) continue;
        std::ostringstream text;
        text << in.rdbuf();
        platform::OverrideResource(type, id, text.str());
        ++count;
    }
    return count;
}
