/*
 * Answers Win32 resource calls from a compiled-in table, with a mutex-guarded map of overrides
 * consulted first. A handle is simply the address of a ResourceEntry: FindResourceW yields it,
 * LoadResource passes it through, and SizeofResource and LockResource read its fields. The string
 * loaders skip the handles, look up the numbered string type directly and convert its UTF-8 bytes.
 * Because callers hold raw addresses, override entries must keep their place in memory once
 * created.
 */
#include "platform/resource/ResourceTable.h"

#include "platform/base/WidePath.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform {
namespace {

// `entry` points into this object's own `data` and into the map key, so it has to be rebuilt
// whenever `data` is assigned.
struct Override {
    std::string data;
    ResourceEntry entry;
    bool removed = false;
    // Cleared overrides keep their text (handed-out pointers stay valid) but no longer
    // hide the built-in resource.
    bool cleared = false;
};

std::mutex& OverrideLock() {
    static std::mutex lock;
    return lock;
}

// Entries are never erased, so handles given out stay valid for the process.
std::map<std::pair<std::string, unsigned>, Override>& Overrides() {
    static std::map<std::pair<std::string, unsigned>, Override> overrides;
    return overrides;
}

// Turns a type argument into the table's spelling: MAKEINTRESOURCEW(6) becomes "#6", which equals
// kStringType, and a name such as "TXT" becomes "txt".
std::string TypeName(LPCWSTR type) {
    if (IS_INTRESOURCE(type)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(type));
    std::string name = ToUtf8(type);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

const ResourceEntry* Find(const std::string& type, unsigned id) {
    {
        std::lock_guard<std::mutex> guard(OverrideLock());
        auto it = Overrides().find({type, id});
        // An override has three outcomes: live returns its entry, removed returns null without
        // trying the table, and cleared falls through to the built-in row.
        if (it != Overrides().end() && !it->second.cleared)
            return it->second.removed ? nullptr : &it->second.entry;
    }
    for (size_t i = 0; i < kResourceTableSize; ++i) {
        if (kResourceTable[i].id == id && type == kResourceTable[i].type) return &kResourceTable[i];
    }
    return nullptr;
}

}  // namespace

void OverrideResource(const std::string& type, unsigned id, const std::string& data) {
    std::lock_guard<std::mutex> guard(OverrideLock());
    Override& o = Overrides()[{type, id}];
    o.data = data;
    o.removed = false;
    o.cleared = false;
    o.entry = ResourceEntry{nullptr, id, reinterpret_cast<const unsigned char*>(o.data.data()), o.data.size()};
    // The type text must come from the key stored in the map; the `type` parameter may be gone
    // once this call returns.
    o.entry.type = Overrides().find({type, id})->first.first.c_str();
}

void RemoveResource(const std::string& type, unsigned id) {
    std::lock_guard<std::mutex> guard(OverrideLock());
    // Indexing adds an entry when none exists, so a built-in resource can be hidden without having
    // been overridden before.
    Override& o = Overrides()[{type, id}];
    o.removed = true;
    o.cleared = false;
}

void ClearResourceOverrides() {
    std::lock_guard<std::mutex> guard(OverrideLock());
    for (auto& item : Overrides()) item.second.cleared = true;
}

}  // namespace platform

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    // Only numeric names can match, since table rows are keyed by an unsigned id.
    if (name == nullptr || type == nullptr || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto* entry = platform::Find(platform::TypeName(type), static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    if (entry == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return reinterpret_cast<HRSRC>(const_cast<platform::ResourceEntry*>(entry));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? static_cast<DWORD>(reinterpret_cast<const platform::ResourceEntry*>(resource)->size) : 0;
}

LPVOID LockResource(HGLOBAL data) {
    if (data == nullptr) return nullptr;
    return const_cast<unsigned char*>(static_cast<const platform::ResourceEntry*>(data)->data);
}

// There is nothing to release, and FALSE is this call's success value in Win32.
BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace {

// `found` tells a missing string apart from one that exists but is empty.
std::wstring StringResource(UINT id, bool& found) {
    const auto* entry = platform::Find(platform::kStringType, id);
    found = entry != nullptr;
    if (!found) return {};
    return platform::FromUtf8(std::string(reinterpret_cast<const char*>(entry->data), entry->size));
}

}  // namespace

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int size) {
    bool found = false;
    std::wstring text = StringResource(id, found);
    if (!found || buffer == nullptr || size < 0) return 0;
    if (size == 0) {
        // The read-only pointer form; interned so that it stays valid.
        static std::mutex lock;
        static std::map<UINT, std::wstring> interned;
        std::lock_guard<std::mutex> guard(lock);
        auto& kept = interned[id];
        // Text already kept is not assigned again, as that could move the characters behind a
        // pointer given out earlier.
        if (kept.empty()) kept = text;
        *reinterpret_cast<const wchar_t**>(buffer) = kept.c_str();
        return static_cast<int>(kept.size());
    }
    // One place is reserved for the terminator: a 10-character text with size 5 copies 4
    // characters and returns 4.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    bool found = false;
    std::wstring text = StringResource(id, found);
    // Size 0 is refused here; the pointer form exists only in LoadStringW.
    if (!found || buffer == nullptr || size <= 0) return 0;
    std::string narrow = platform::ToUtf8(text);
    size_t n = std::min(narrow.size(), static_cast<size_t>(size - 1));
    narrow.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
