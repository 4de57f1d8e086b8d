// A JSON document (empty, an object or an array) over one cJSON tree that it owns.
#pragma once

#include <cstdint>
#include <string>

struct cJSON;

class CJsonObject {
public:
    CJsonObject();
    explicit CJsonObject(const std::string& text);
    CJsonObject(const CJsonObject& other);
    CJsonObject& operator=(const CJsonObject& other);
    CJsonObject(CJsonObject&& other) noexcept;
    CJsonObject& operator=(CJsonObject&& other) noexcept;
    ~CJsonObject();

    // Drops the current tree; on failure the document stays empty and the error text
    // holds the input from the point where parsing stopped.
    bool Parse(const std::string& text);
    bool IsEmpty() const;
    // Compact printing; empty text for an empty document.
    std::string ToString() const;
    std::string ToFormattedString() const;

    // Object members: an empty document first becomes an empty object. A name added
    // twice is printed twice; callers add each name once.
    bool Add(const std::string& key, const std::string& value);
    bool Add(const std::string& key, const char* value);
    bool Add(const std::string& key, int32_t value);
    bool Add(const std::string& key, int64_t value);
    bool Add(const std::string& key, const CJsonObject& value);
    // Array append: an empty document first becomes an empty array.
    bool Add(const CJsonObject& element);

    bool Get(const std::string& key, CJsonObject& value) const;
    // True only for a string member; the output is untouched otherwise.
    bool Get(const std::string& key, std::string& value) const;
    // True only for an integer member within the 32-bit range.
    bool Get(const std::string& key, int32_t& value) const;
    bool Get(const std::string& key, bool& value) const;

    // Number of elements of an array document, 0 for anything else.
    int GetArraySize() const;
    bool Get(int index, CJsonObject& value) const;
    bool Get(int index, std::string& value) const;

    // Replace an existing member; false when there is none.
    bool Replace(const std::string& key, const std::string& value);
    bool Replace(const std::string& key, const CJsonObject& value);

    const std::string& GetErrMsg() const { return errMsg; }

private:
    bool PrepareObject();
    bool PrepareArray();
    cJSON* FindMember(const std::string& key) const;
    cJSON* FindElement(int index) const;
    bool AddItem(const std::string& key, cJSON* item);
    bool ReplaceItem(const std::string& key, cJSON* item);
    void Clear();

    cJSON* root = nullptr;
    mutable std::string errMsg;
};
