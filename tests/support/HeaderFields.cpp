/*
 * Copies the name and value texts out of a parsed JSON array, so the object doesn't depend on that
 * array afterwards, and answers look-ups by scanning the list with both names lower-cased.
 */
#include "tests/support/HeaderFields.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cctype>

namespace testsupport {

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string TextOf(const cJSON* item, const char* key) {
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(item, key);
    // A missing or non-text member becomes empty text, so such an item still counts as a field.
    return cJSON_IsString(member) ? member->valuestring : "";
}

}  // namespace

HeaderFields::HeaderFields(const cJSON* array) {
    const cJSON* item = nullptr;
    // A null array gives no rounds and leaves the list empty.
    cJSON_ArrayForEach(item, array) {
        items.push_back({TextOf(item, "name"), TextOf(item, "value")});
    }
}

int HeaderFields::Count(const std::string& name) const {
    std::string wanted = Lower(name);
    return static_cast<int>(std::count_if(
        items.begin(), items.end(), [&](const HeaderField& f) { return Lower(f.name) == wanted; }));
}

std::string HeaderFields::Value(const std::string& name) const {
    std::string wanted = Lower(name);
    for (const HeaderField& field : items) {
        if (Lower(field.name) == wanted) return field.value;
    }
    return std::string();
}

std::string HeaderFields::Names() const {
    std::string names;
    for (const HeaderField& field : items) {
        if (!names.empty()) names += ",";
        names += Lower(field.name);
    }
    return names;
}

}  // namespace testsupport
