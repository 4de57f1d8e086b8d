/*
 * Wraps one cJSON tree, owned through root, behind typed access by key or index. Trees are
 * deep-copied on their way in and out, so two objects never share nodes. Additions and
 * replacements go through AddItem, ReplaceItem or the array form of Add, which hold the new node
 * until the tree accepts it. An empty object becomes a JSON object or array at its first addition.
 * Many failures leave a text in errMsg, and a later successful lookup or addition does not clear
 * it.
 */
#include "stats/CJsonObject.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const char kParseError[] = "prase json string error at ";
const char kNotObject[] = "not a json object! json array?";
const char kNotArray[] = "not a json array! json object?";
const char kNoData[] = "json data is null!";

struct TreeDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using OwnedTree = std::unique_ptr<cJSON, TreeDeleter>;

// Takes over a buffer from cJSON's allocator, so it must be released with cJSON_free. A failed
// print arrives as null and gives an empty string.
std::string TakePrinted(char* printed) {
    if (printed == nullptr) return std::string();
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

// Accepts 3 and 3.0, which parse to the same double, and refuses 3.5. A null item, as from a
// missing key, is simply not a number.
bool IsInteger(const cJSON* item) {
    if (!cJSON_IsNumber(item)) return false;
    double value = item->valuedouble;
    return std::isfinite(value) && std::trunc(value) == value;
}

}  // namespace

CJsonObject::CJsonObject() = default;

CJsonObject::CJsonObject(const std::string& text) { Parse(text); }

CJsonObject::CJsonObject(const CJsonObject& other)
    : root(other.root ? cJSON_Duplicate(other.root, true) : nullptr), errMsg(other.errMsg) {}

CJsonObject& CJsonObject::operator=(const CJsonObject& other) {
    if (this != &other) {
        cJSON* copy = other.root ? cJSON_Duplicate(other.root, true) : nullptr;
        Clear();
        root = copy;
        errMsg = other.errMsg;
    }
    return *this;
}

CJsonObject::CJsonObject(CJsonObject&& other) noexcept
    : root(other.root), errMsg(std::move(other.errMsg)) {
    // Leaves the source empty, so its destructor does not free the tree now owned here.
    other.root = nullptr;
}

CJsonObject& CJsonObject::operator=(CJsonObject&& other) noexcept {
    // Without this test, moving an object onto itself would delete its own tree.
    if (this != &other) {
        Clear();
        root = other.root;
        other.root = nullptr;
        errMsg = std::move(other.errMsg);
    }
    return *this;
}

CJsonObject::~CJsonObject() { Clear(); }

void CJsonObject::Clear() {
    if (root != nullptr) cJSON_Delete(root);
    root = nullptr;
}

bool CJsonObject::Parse(const std::string& text) {
    // The old tree goes first, so a failed parse leaves the object empty.
    Clear();
    const char* end = nullptr;
    // The length includes the terminating zero. The false argument accepts text after the first
    // complete value, so {"a":1} xyz parses.
    root = cJSON_ParseWithLengthOpts(text.c_str(), text.size() + 1, &end, false);
    if (root == nullptr) {
        size_t offset = 0;
        // The message quotes the text from the point of failure. The range check keeps substr from
        // throwing; otherwise the whole text is quoted.
        if (end != nullptr && end >= text.c_str() && end <= text.c_str() + text.size())
            offset = static_cast<size_t>(end - text.c_str());
        errMsg = kParseError + text.substr(offset);
        return false;
    }
    return true;
}

bool CJsonObject::IsEmpty() const { return root == nullptr; }

std::string CJsonObject::ToString() const {
    return root ? TakePrinted(cJSON_PrintUnformatted(root)) : std::string();
}

std::string CJsonObject::ToFormattedString() const {
    return root ? TakePrinted(cJSON_Print(root)) : std::string();
}

// Turns an empty object into {} but never converts an existing array or plain value. A new {}
// stays even if the addition that follows fails.
bool CJsonObject::PrepareObject() {
    if (root == nullptr) root = cJSON_CreateObject();
    if (root == nullptr) {
        errMsg = kNoData;
        return false;
    }
    if (!cJSON_IsObject(root)) {
        errMsg = cJSON_IsArray(root) ? kNotObject : kNoData;
        return false;
    }
    return true;
}

bool CJsonObject::PrepareArray() {
    if (root == nullptr) root = cJSON_CreateArray();
    if (root == nullptr) {
        errMsg = kNoData;
        return false;
    }
    if (!cJSON_IsArray(root)) {
        errMsg = cJSON_IsObject(root) ? kNotArray : kNoData;
        return false;
    }
    return true;
}

// Returns a pointer into the tree, not a copy, so it is valid only until that member is replaced
// or the tree freed. A missing key gives null without setting errMsg.
cJSON* CJsonObject::FindMember(const std::string& key) const {
    if (root == nullptr) {
        errMsg = kNoData;
        return nullptr;
    }
    if (!cJSON_IsObject(root)) {
        errMsg = kNotObject;
        return nullptr;
    }
    return cJSON_GetObjectItemCaseSensitive(root, key.c_str());
}

cJSON* CJsonObject::FindElement(int index) const {
    if (root == nullptr) {
        errMsg = kNoData;
        return nullptr;
    }
    if (!cJSON_IsArray(root)) {
        errMsg = kNotArray;
        return nullptr;
    }
    // An index outside the array gives null and no message.
    if (index < 0) return nullptr;
    return cJSON_GetArrayItem(root, index);
}

// Takes ownership of item whether or not the addition succeeds. An existing key is not
// overwritten: adding "n" as 1 and then as 2 stores both, and lookups find the first. Use Replace
// to change a value.
bool CJsonObject::AddItem(const std::string& key, cJSON* item) {
    OwnedTree owned(item);
    if (owned == nullptr) {
        errMsg = kNoData;
        return false;
    }
    if (!PrepareObject()) return false;
    if (!cJSON_AddItemToObject(root, key.c_str(), owned.get())) return false;
    // Released only once the tree holds the node; sooner would leak it on failure, and not at all
    // would free it twice.
    owned.release();
    return cJSON_GetObjectItemCaseSensitive(root, key.c_str()) != nullptr;
}

bool CJsonObject::Add(const std::string& key, const std::string& value) {
    // The text is passed as a C string, so it ends at the first zero character.
    return AddItem(key, cJSON_CreateString(value.c_str()));
}

bool CJsonObject::Add(const std::string& key, const char* value) {
    return Add(key, std::string(value ? value : ""));
}

bool CJsonObject::Add(const std::string& key, int32_t value) {
    return AddItem(key, cJSON_CreateNumber(static_cast<double>(value)));
}

bool CJsonObject::Add(const std::string& key, int64_t value) {
    // JSON numbers are held as doubles here, which are exact up to 2^53; 9007199254740993 is
    // stored as 9007199254740992.
    return AddItem(key, cJSON_CreateNumber(static_cast<double>(value)));
}

bool CJsonObject::Add(const std::string& key, const CJsonObject& value) {
    if (value.root == nullptr) {
        errMsg = kNoData;
        return false;
    }
    return AddItem(key, cJSON_Duplicate(value.root, true));
}

bool CJsonObject::Add(const CJsonObject& element) {
    if (element.root == nullptr) {
        errMsg = kNoData;
        return false;
    }
    // Copying before PrepareArray means an array can be added to itself as a snapshot, and a
    // failed copy does not turn an empty object into an array.
    OwnedTree copy(cJSON_Duplicate(element.root, true));
    if (copy == nullptr) {
        errMsg = kNoData;
        return false;
    }
    if (!PrepareArray()) return false;
    if (!cJSON_AddItemToArray(root, copy.get())) return false;
    copy.release();
    return true;
}

bool CJsonObject::Get(const std::string& key, CJsonObject& value) const {
    const cJSON* item = FindMember(key);
    if (item == nullptr) return false;
    // The copy comes before Clear because value may be this very object, whose tree contains item.
    // On failure value keeps its old content.
    cJSON* copy = cJSON_Duplicate(item, true);
    if (copy == nullptr) return false;
    value.Clear();
    value.root = copy;
    return true;
}

bool CJsonObject::Get(const std::string& key, std::string& value) const {
    const cJSON* item = FindMember(key);
    if (!cJSON_IsString(item) || item->valuestring == nullptr) return false;
    value = item->valuestring;
    return true;
}

bool CJsonObject::Get(const std::string& key, int32_t& value) const {
    const cJSON* item = FindMember(key);
    if (!IsInteger(item)) return false;
    double number = item->valuedouble;
    // Checked before the cast, since converting an out-of-range double is undefined. 2147483647
    // passes and 3000000000 is refused.
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

bool CJsonObject::Get(const std::string& key, bool& value) const {
    const cJSON* item = FindMember(key);
    if (!cJSON_IsBool(item)) return false;
    value = cJSON_IsTrue(item);
    return true;
}

// A result of 0 can mean an empty array, no data or something that is not an array.
int CJsonObject::GetArraySize() const { return cJSON_IsArray(root) ? cJSON_GetArraySize(root) : 0; }

bool CJsonObject::Get(int index, CJsonObject& value) const {
    const cJSON* item = FindElement(index);
    if (item == nullptr) return false;
    // Copied before Clear for the same reason as in the lookup by key.
    cJSON* copy = cJSON_Duplicate(item, true);
    if (copy == nullptr) return false;
    value.Clear();
    value.root = copy;
    return true;
}

bool CJsonObject::Get(int index, std::string& value) const {
    const cJSON* item = FindElement(index);
    if (!cJSON_IsString(item) || item->valuestring == nullptr) return false;
    value = item->valuestring;
    return true;
}

bool CJsonObject::ReplaceItem(const std::string& key, cJSON* item) {
    OwnedTree owned(item);
    if (owned == nullptr) {
        errMsg = kNoData;
        return false;
    }
    // A missing key is a failure; nothing is added in its place.
    if (FindMember(key) == nullptr) return false;
    // On success cJSON frees the old node and puts the new one in the same position.
    if (!cJSON_ReplaceItemInObjectCaseSensitive(root, key.c_str(), owned.get())) return false;
    owned.release();
    return true;
}

bool CJsonObject::Replace(const std::string& key, const std::string& value) {
    return ReplaceItem(key, cJSON_CreateString(value.c_str()));
}

bool CJsonObject::Replace(const std::string& key, const CJsonObject& value) {
    if (value.root == nullptr) {
        errMsg = kNoData;
        return false;
    }
    // The duplicate is complete before the tree changes, so value may be this object itself.
    return ReplaceItem(key, cJSON_Duplicate(value.root, true));
}
