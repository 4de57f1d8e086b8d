// The header fields of one request as a test server recorded them: names and values as sent,
// in order, duplicates kept; look-ups ignore the case of names, as HTTP does.
#pragma once

#include <string>
#include <vector>

struct cJSON;

namespace testsupport {

struct HeaderField {
    std::string name;
    std::string value;
};

class HeaderFields {
public:
    HeaderFields() = default;
    // From a recorded array of {"name":..., "value":...}.
    explicit HeaderFields(const cJSON* array);

    const std::vector<HeaderField>& Items() const { return items; }
    int Count(const std::string& name) const;
    bool Has(const std::string& name) const { return Count(name) > 0; }
    // The first value of that name, or empty text.
    std::string Value(const std::string& name) const;
    // The names in order, lower-cased, joined by ",".
    std::string Names() const;

private:
    std::vector<HeaderField> items;
};

}  // namespace testsupport
