// The registry calls over the file store and the adapter keys. One lock serialises
// every call: handles may be shared between threads and closed while others use them.
#include "platform/registry/NetworkKeys.h"
#include "platform/registry/RegistryStore.h"
#include "platform/base/WidePath.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using platform::reg::Value;
using platform::reg::VirtualKey;

// Asked for by the legacy open calls, which take no access mask.
const REGSAM kMaximumAllowed = KEY_ALL_ACCESS;

// What a handle stands for. It keeps the path and not a folder, so each call looks the key up
// again, and a handle to a key deleted meanwhile yields ERROR_FILE_NOT_FOUND.
struct OpenKey {
    HKEY root = nullptr;
    std::vector<std::string> parts;  // after the 32-bit view mapping
    REGSAM access = 0;
};

// The mutex is not recursive: the helpers in this namespace expect it to be held already, and an
// entry point that calls another entry point must not hold it. Being a local static, it is built
// on first use, whatever the order of static initialisation.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::map<uintptr_t, OpenKey>& Handles() {
    static std::map<uintptr_t, OpenKey> handles;
    return handles;
}

// Counts up by 4 and does not take back closed numbers, so a stale handle is not found instead of
// meaning a newer key. Guarded by Lock().
uintptr_t nextHandle = 0x1000;

// RootFolder gives an empty string for anything but the four predefined roots.
bool IsPredefined(HKEY key) { return !platform::reg::RootFolder(key).empty(); }

// Copies the entry out, so the caller can extend the parts without altering the handle. Predefined
// roots have no entry in the map and count as opened with full access.
bool Resolve(HKEY key, OpenKey& out) {
    if (IsPredefined(key)) {
        out = OpenKey{key, {}, KEY_ALL_ACCESS};
        return true;
    }
    auto it = Handles().find(reinterpret_cast<uintptr_t>(key));
    if (it == Handles().end()) return false;
    out = it->second;
    return true;
}

std::vector<std::string> Split(LPCSTR subKey) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = subKey; p && *p; ++p) {
        if (*p == '\\') {
            // Empty parts are dropped, so leading, trailing and doubled backslashes do no harm:
            // "\SOFTWARE\\Demo\" gives {SOFTWARE, Demo}. A null path gives no parts.
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A 32-bit process sees HKLM\SOFTWARE\<x> at HKLM\SOFTWARE\WOW6432Node\<x>.
void ApplyView(HKEY root, std::vector<std::string>& parts, REGSAM access) {
    using platform::reg::NamesEqual;
    // Works on the full path from the root, so opening Demo below a handle to SOFTWARE is mapped
    // like SOFTWARE\Demo in one step. SOFTWARE alone stays as it is, and a path already inside
    // WOW6432Node is not mapped twice.
    if (root != HKEY_LOCAL_MACHINE || (access & KEY_WOW64_64KEY) || parts.size() < 2) return;
    if (!NamesEqual(parts[0], "SOFTWARE") || NamesEqual(parts[1], "WOW6432Node")) return;
    parts.insert(parts.begin() + 1, "WOW6432Node");
}

bool IsVirtual(const OpenKey& key) {
    return key.root == HKEY_LOCAL_MACHINE && platform::reg::IsNetworkKeyPath(key.parts);
}

// Turns the path into its folder on disk, following the spelling stored there. Only for keys that
// are not virtual, as the adapter keys have no folder.
LONG Folder(const OpenKey& key, std::string& folder) {
    return platform::reg::FindKeyFolder(platform::reg::RootFolder(key.root), key.parts, folder)
               ? ERROR_SUCCESS
               : ERROR_FILE_NOT_FOUND;
}

// Subkeys and values of any key, virtual or stored.
LONG Contents(const OpenKey& key, VirtualKey& contents) {
    // Must come before the folder lookup: the adapter keys are not on disk, so the store would
    // report them as missing.
    if (IsVirtual(key)) {
        return platform::reg::LookupNetworkKey(key.parts, contents) ? ERROR_SUCCESS
                                                                    : ERROR_FILE_NOT_FOUND;
    }
    std::string folder;
    if (Folder(key, folder) != ERROR_SUCCESS) {
        // A predefined root exists before anything is stored under it.
        contents = VirtualKey{};
        return key.parts.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    contents.subkeys = platform::reg::ListSubkeys(folder);
    contents.values = platform::reg::ListValues(folder);
    return ERROR_SUCCESS;
}

HKEY AddHandle(const OpenKey& key) {
    uintptr_t id = nextHandle;
    nextHandle += 4;
    Handles()[id] = key;
    return reinterpret_cast<HKEY>(id);
}

// Shared by both open calls and by RegCreateKeyExA for adapter keys; the caller holds Lock(). The
// result is cleared first, so a failed open leaves a null handle.
LONG OpenLocked(HKEY parent, LPCSTR subKey, REGSAM access, PHKEY result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(parent, base)) return ERROR_INVALID_HANDLE;
    OpenKey key{base.root, base.parts, access};
    for (auto& part : Split(subKey)) key.parts.push_back(part);
    // Must follow the joining of parent and subkey, since the mapping looks at the first two parts
    // of the whole path.
    ApplyView(key.root, key.parts, access);
    VirtualKey contents;
    // The contents are not used; reading them is the test that the key exists, the same for
    // virtual and stored keys.
    LONG status = Contents(key, contents);
    if (status != ERROR_SUCCESS) return status;
    *result = AddHandle(key);
    return ERROR_SUCCESS;
}

// A null name and an empty one both mean the key's default value. The pointer leads into contents
// and lives only as long as that does.
const Value* FindValue(const VirtualKey& contents, LPCSTR name) {
    std::string wanted = name ? name : "";
    for (const auto& v : contents.values) {
        if (platform::reg::NamesEqual(v.first, wanted)) return &v.second;
    }
    return nullptr;
}

}  // namespace

// The access mask is recorded with the handle. Here KEY_WOW64_64KEY chooses the view; later
// KEY_SET_VALUE decides whether values may be set or deleted.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
    std::lock_guard<std::mutex> guard(Lock());
    return OpenLocked(key, subKey, access, result);
}

// The legacy call hands back the same handle for an empty path and opens in the
// process's own (32-bit) view.
LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
    std::lock_guard<std::mutex> guard(Lock());
    // No new handle is made here, so closing the result closes the caller's own key. A null result
    // falls through to OpenLocked, which rejects it.
    if (result != nullptr && (subKey == nullptr || *subKey == 0)) {
        OpenKey base;
        if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
        *result = key;
        return ERROR_SUCCESS;
    }
    return OpenLocked(key, subKey, kMaximumAllowed, result);
}

// Opens the key or makes it together with all missing parents. Class name, options and security
// attributes are ignored.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
    std::lock_guard<std::mutex> guard(Lock());
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (!Resolve(key, base)) return ERROR_INVALID_HANDLE;
    OpenKey created{base.root, base.parts, access};
    for (auto& part : Split(subKey)) created.parts.push_back(part);
    ApplyView(created.root, created.parts, access);
    // Tested after the view mapping and before anything is written, so no folder for an adapter
    // key gets into the store.
    if (IsVirtual(created)) {
        // The adapter keys cannot be made or changed; existing ones open as usual.
        LONG status = OpenLocked(key, subKey, access, result);
        if (status == ERROR_SUCCESS && disposition) *disposition = REG_OPENED_EXISTING_KEY;
        // An adapter key that does not exist would have to be created, so its not-found status
        // becomes access denied.
        return status == ERROR_SUCCESS ? status : ERROR_ACCESS_DENIED;
    }
    std::string folder;
    bool isNew = false;
    LONG status = platform::reg::CreateKeyFolder(platform::reg::RootFolder(created.root),
                                                 created.parts, folder, isNew);
    if (status != ERROR_SUCCESS) return status;
    // isNew is true when at least one level of the path had to be made. With only SOFTWARE
    // present, asking for SOFTWARE\WOW6432Node\Demo makes two folders and reports a new key.
    if (disposition) *disposition = isNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = AddHandle(created);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    std::lock_guard<std::mutex> guard(Lock());
    // Predefined roots are not in the map; closing one succeeds and leaves it usable.
    if (IsPredefined(key)) return ERROR_SUCCESS;
    // A second close of the same handle finds nothing to erase and reports an invalid handle.
    return Handles().erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// With data null only type and size are reported, so callers can ask for the size first and then
// fetch. The type is also filled in when the buffer turns out too small.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
    std::lock_guard<std::mutex> guard(Lock());
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    Value value;
    // Adapter values are built as a whole set and searched; stored ones are read singly, which
    // spares opening every other value file of the key.
    if (IsVirtual(open)) {
        VirtualKey contents;
        LONG status = Contents(open, contents);
        if (status != ERROR_SUCCESS) return status;
        const Value* found = FindValue(contents, valueName);
        if (found == nullptr) return ERROR_FILE_NOT_FOUND;
        value = *found;
    } else {
        std::string folder;
        LONG status = Folder(open, folder);
        if (status == ERROR_SUCCESS)
            status = platform::reg::ReadValue(folder, valueName ? valueName : "", value);
        if (status != ERROR_SUCCESS) return status;
    }
    if (type) *type = value.type;
    DWORD size = static_cast<DWORD>(value.data.size());
    if (dataSize == nullptr) return ERROR_SUCCESS;
    // A 5-byte value asked for with room for 4 copies nothing, sets the size to 5 and returns
    // ERROR_MORE_DATA, so the caller can retry with enough room.
    if (data != nullptr && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    // An empty value may have a null data pointer, which memcpy must not be given.
    if (data != nullptr && size > 0) std::memcpy(data, value.data.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

// The stand-in keeps texts as UTF-8, the narrow calls' code page here; the wide call hands
// them out as wide characters, as Win32 does for a value written by either call.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    const std::string name = valueName ? platform::ToUtf8(valueName) : std::string();
    // A null name stays null, so the narrow call treats it as the default value itself.
    const char* narrowName = valueName ? name.c_str() : nullptr;
    DWORD kind = 0, size = 0;
    // First the size, then the bytes. Lock() is not taken here because the narrow call takes it,
    // and locking it twice in one thread would hang.
    LSTATUS status = RegQueryValueExA(key, narrowName, nullptr, &kind, nullptr, &size);
    std::vector<BYTE> stored(size);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExA(key, narrowName, nullptr, &kind, stored.data(), &size);
    if (status != ERROR_SUCCESS) return status;
    std::vector<BYTE> handed = stored;
    if (kind == REG_SZ || kind == REG_EXPAND_SZ) {
        const char* text = reinterpret_cast<const char*>(stored.data());
        // strnlen stops at the first zero but not beyond the stored bytes, so a text written
        // without a terminator is also read within its bounds.
        const std::wstring wide = platform::FromUtf8(std::string(text, strnlen(text, size)));
        const BYTE* first = reinterpret_cast<const BYTE*>(wide.c_str());
        // The + 1 takes in the terminator behind c_str(). A stored "eth0" of 5 bytes is handed out
        // as 5 wide characters, so the size is 5 * sizeof(wchar_t).
        handed.assign(first, first + (wide.size() + 1) * sizeof(wchar_t));
    }
    if (type) *type = kind;
    if (dataSize == nullptr) return ERROR_SUCCESS;
    // The room is compared with the converted size, not the stored one, because that is what gets
    // copied.
    const DWORD needed = static_cast<DWORD>(handed.size());
    if (data != nullptr && *dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed > 0) std::memcpy(data, handed.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD dataSize) {
    std::lock_guard<std::mutex> guard(Lock());
    // Null data is accepted only with size 0, which stores an empty value.
    if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    // KEY_READ (0x20019) lacks the 0x2 bit and is refused, while KEY_WRITE (0x20006) has it.
    // Adapter values are refused whatever the access.
    if (!(open.access & KEY_SET_VALUE) || IsVirtual(open)) return ERROR_ACCESS_DENIED;
    std::string folder;
    LONG status = Folder(open, folder);
    bool created = false;
    if (status != ERROR_SUCCESS && open.parts.empty()) {
        status = platform::reg::CreateKeyFolder(platform::reg::RootFolder(open.root), {}, folder,
                                                created);
    }
    if (status != ERROR_SUCCESS) return status;
    Value value;
    value.type = type;
    // The bytes are kept exactly as given; a text has a terminator only if the caller counted it
    // in dataSize.
    if (dataSize > 0) value.data.assign(data, data + dataSize);
    return platform::reg::WriteValue(folder, valueName ? valueName : "", value);
}

// Follows the same checks as RegSetValueExA; a value that does not exist gives
// ERROR_FILE_NOT_FOUND.
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    std::lock_guard<std::mutex> guard(Lock());
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    if (!(open.access & KEY_SET_VALUE) || IsVirtual(open)) return ERROR_ACCESS_DENIED;
    std::string folder;
    LONG status = Folder(open, folder);
    if (status != ERROR_SUCCESS) return status;
    return platform::reg::DeleteValue(folder, valueName ? valueName : "");
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    std::lock_guard<std::mutex> guard(Lock());
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> extra = Split(subKey);
    // A path without parts would name the handle's own key, or even a root, so it is refused.
    if (extra.empty()) return ERROR_INVALID_PARAMETER;
    for (auto& part : extra) open.parts.push_back(part);
    // This call has no access mask; 0 selects the 32-bit view.
    ApplyView(open.root, open.parts, 0);
    if (IsVirtual(open)) return ERROR_ACCESS_DENIED;
    std::string folder;
    LONG status = Folder(open, folder);
    if (status != ERROR_SUCCESS) return status;
    // Refuses a key that still has subkeys. Handles open on the deleted key stay in the map until
    // they are closed.
    return platform::reg::DeleteKeyFolder(folder);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className,
                      LPDWORD classSize, FILETIME* lastWrite) {
    std::lock_guard<std::mutex> guard(Lock());
    if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    VirtualKey contents;
    LONG status = Contents(open, contents);
    if (status != ERROR_SUCCESS) return status;
    // Callers count index up from 0 until this status. The subkeys are listed anew at each call,
    // so adding or deleting keys during the loop shifts the positions.
    if (index >= contents.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& found = contents.subkeys[index];
    // Room for the terminator is needed too: a name of 4 characters requires *nameSize of at least
    // 5.
    if (*nameSize <= found.size()) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameSize = static_cast<DWORD>(found.size());
    // No class names are kept, so the class is reported as empty, and the write time as zero.
    if (className && classSize && *classSize > 0) className[0] = 0;
    if (classSize) *classSize = 0;
    if (lastWrite) *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR className, LPDWORD classSize, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                         LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                         FILETIME* lastWrite) {
    std::lock_guard<std::mutex> guard(Lock());
    OpenKey open;
    if (!Resolve(key, open)) return ERROR_INVALID_HANDLE;
    VirtualKey contents;
    LONG status = Contents(open, contents);
    if (status != ERROR_SUCCESS) return status;
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    // Key and value name lengths leave out the terminator, so a caller sizing a buffer adds one.
    // Data lengths are plain byte counts, with a text's stored terminator included.
    for (const auto& k : contents.subkeys) longestKey = std::max<DWORD>(longestKey, k.size());
    for (const auto& v : contents.values) {
        longestName = std::max<DWORD>(longestName, v.first.size());
        longestData = std::max<DWORD>(longestData, v.second.data.size());
    }
    // Every output is optional; null pointers are skipped.
    if (className && classSize && *classSize > 0) className[0] = 0;
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(contents.subkeys.size());
    if (maxSubKeyLen) *maxSubKeyLen = longestKey;
    if (maxClassLen) *maxClassLen = 0;
    if (values) *values = static_cast<DWORD>(contents.values.size());
    if (maxValueNameLen) *maxValueNameLen = longestName;
    if (maxValueLen) *maxValueLen = longestData;
    if (securityDescriptor) *securityDescriptor = 0;
    if (lastWrite) *lastWrite = FILETIME{};
    return ERROR_SUCCESS;
}
