// A small read-only document interface over XML, addressed with dotted keys whose
// last part names an attribute ("download.url.item_3.value").
#pragma once

#include "platform/win32.h"

#include <memory>
#include <string>

class IXMLParse {
public:
    static constexpr int kMissingInt = -9999999;
    static constexpr const char* kMissingString = "{__see_it_is_read_string_failed_}";

    virtual ~IXMLParse() = default;
    // The text is read up to its terminating zero; the length is not used.
    virtual bool LoadFromMemory(const char* text, size_t length) = 0;
    virtual bool GetInt(const std::string& key, int* out) = 0;
    virtual bool GetString(const std::string& key, std::string* out) = 0;
};

// 0 and a new document, or E_FAIL.
HRESULT CreateXMLParse(std::shared_ptr<IXMLParse>* out);
