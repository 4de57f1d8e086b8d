/*
 * Builds the text that identifies a machine from its network adapters, and a random identifier for
 * one run. GetMachineId walks the system's adapter list and formats each address. It asks the
 * registry, through IsPciConnection and then IsPhysicalClass, which adapters are real hardware. If
 * none qualifies it falls back to addresses taken from the head of the list. The chosen addresses
 * are joined by ":" and sorted, and the result is kept in a process-wide cache under
 * machineIdLock. NewRunId uses none of this state.
 */
#include "sysinfo/MachineId.h"

#include "platform/win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Hardware-address prefixes of virtual machines' network cards.
const char* const kVirtualPrefixes[] = {"00-05-69", "00-0C-29", "00-50-56", "00-1c-14", "00-1C-42",
                                        "00-03-FF", "00-0F-4B", "00-16-3E", "08-00-27"};

// Ends with a backslash because the adapter name is appended directly. kClassKey has none, since
// it is also opened by itself and IsPhysicalEntry adds the separator.
const char kNetworkKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
const char kClassKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";
const DWORD kInitialAdapterBuffer = 648;
const DWORD kTextValueSize = 260;
// Tested as a bit in an adapter's "Characteristics" value, so other bits set beside it do not
// matter.
const DWORD kPhysicalAdapter = 0x4;

// Guards cachedMachineId, where an empty string means that no identity has been computed yet.
std::mutex machineIdLock;
std::string cachedMachineId;

// The adapter list in `buffer`; false when it cannot be read.
bool ReadAdapters(std::vector<unsigned char>& buffer) {
    buffer.assign(kInitialAdapterBuffer, 0);
    ULONG size = kInitialAdapterBuffer;
    DWORD status = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    // On overflow the call has stored the needed byte count in size, so one retry with that size
    // normally succeeds. The entries are linked by pointers into buffer, so callers must keep it
    // alive and unresized while they walk the list.
    if (status == ERROR_BUFFER_OVERFLOW) {
        buffer.assign(size, 0);
        status = GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    }
    return status == NO_ERROR;
}

// Formats six bytes at fixed width in lower case, so byte 0x0A becomes "0a". Equal widths make
// text order the same as byte order, which SortAddresses relies on. The 17 characters and the
// terminator fit in the buffer.
std::string AddressText(const IP_ADAPTER_INFO& adapter) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02x-%02x-%02x-%02x-%02x-%02x", adapter.Address[0],
                  adapter.Address[1], adapter.Address[2], adapter.Address[3], adapter.Address[4],
                  adapter.Address[5]);
    return text;
}

// Writes no leading separator, so SortAddresses finds no empty part when it splits the list again.
void AppendJoined(std::string& list, const std::string& item) {
    if (!list.empty()) list += ":";
    list += item;
}

bool HasVirtualPrefix(const std::string& accepted) {
    for (const char* prefix : kVirtualPrefixes) {
        if (accepted.find(prefix) != std::string::npos) return true;
    }
    return false;
}

// One byte beyond the value's limit keeps the text terminated.
bool ReadText(HKEY key, const char* name, char (&buffer)[kTextValueSize + 1]) {
    std::memset(buffer, 0, sizeof(buffer));
    // A value longer than 260 bytes fails with ERROR_MORE_DATA and is treated like a missing one,
    // not cut.
    DWORD size = kTextValueSize;
    return RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) ==
           ERROR_SUCCESS;
}

// Checks one numbered subkey of the adapter class. A subkey that cannot be opened or belongs to
// another adapter gives false, so the caller's scan simply moves on. The name comparison is exact,
// including case.
bool IsPhysicalEntry(const std::string& entryName, const std::string& adapterName) {
    std::string path = std::string(kClassKey) + "\\" + entryName;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char instance[kTextValueSize + 1];
    bool match = ReadText(key, "NetCfgInstanceId", instance) && adapterName == instance;
    DWORD characteristics = 0;
    DWORD size = sizeof(characteristics);
    bool physical =
        match &&
        RegQueryValueExA(key, "Characteristics", nullptr, nullptr,
                         reinterpret_cast<LPBYTE>(&characteristics), &size) == ERROR_SUCCESS &&
        (characteristics & kPhysicalAdapter) != 0;
    RegCloseKey(key);
    return physical;
}

}  // namespace

bool IsPciConnection(const std::string& adapterName) {
    std::string path = kNetworkKey + adapterName + "\\Connection";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    char instance[kTextValueSize + 1];
    bool pci = ReadText(key, "PnpInstanceID", instance) && std::strncmp(instance, ";PCI", 4) == 0;
    RegCloseKey(key);
    return pci;
}

bool IsPhysicalClass(const std::string& adapterName) {
    HKEY classKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) {
        return false;
    }
    DWORD count = 0;
    if (RegQueryInfoKeyA(classKey, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(classKey);
        return false;
    }
    bool physical = false;
    for (DWORD i = 0; i < count && !physical; ++i) {
        char name[kTextValueSize] = {};
        // The call overwrites length with the name's length, so it is reset for each entry. Left
        // at 4 after "0000", it would be too small for the next name and its terminator.
        DWORD length = sizeof(name);
        if (RegEnumKeyExA(classKey, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            continue;
        }
        physical = IsPhysicalEntry(name, adapterName);
    }
    RegCloseKey(classKey);
    return physical;
}

// Reads the adapter list itself and applies no filter. It does not take machineIdLock, so
// GetMachineId can call it while holding that lock.
std::string FirstThreeAddresses() {
    std::vector<unsigned char> buffer;
    if (!ReadAdapters(buffer)) return {};
    std::string list;
    int i = 0;
    for (auto* a = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()); a && i < 3;
         a = a->Next, ++i) {
        AppendJoined(list, AddressText(*a));
    }
    return list;
}

// Makes the identity independent of the order in which the system lists its adapters: "b:a:c"
// becomes "a:b:c". Duplicates are kept, and text without ":" comes back unchanged, empty text
// included.
std::string SortAddresses(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        // For the last part colon is npos, and the huge count that results is clamped by substr to
        // the end of the text.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() <= 1) return text;
    std::stable_sort(parts.begin(), parts.end());
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += ":";
        joined += parts[i];
    }
    return joined;
}

std::string GetMachineId() {
    // Held during the whole computation, so threads that arrive together wait and share one
    // result. A failed adapter read returns empty without filling the cache, and the next call
    // tries again.
    std::lock_guard<std::mutex> guard(machineIdLock);
    if (!cachedMachineId.empty()) return cachedMachineId;
    std::vector<unsigned char> buffer;
    if (!ReadAdapters(buffer)) return {};
    std::string accepted;
    std::string physical;
    int i = 0;
    for (auto* a = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()); a; a = a->Next, ++i) {
        std::string address = AddressText(*a);
        // The prefix test looks at the addresses accepted so far, not at this one.
        if (i < 3 && !HasVirtualPrefix(accepted)) AppendJoined(accepted, address);
        if (IsPciConnection(a->AdapterName) || IsPhysicalClass(a->AdapterName)) {
            AppendJoined(physical, address);
        }
    }
    // Physical adapters replace the accepted list completely: if only the second of three adapters
    // qualifies, the identity is that one address.
    if (physical.empty()) physical = accepted.empty() ? FirstThreeAddresses() : accepted;
    cachedMachineId = SortAddresses(physical);
    return cachedMachineId;
}

void ResetMachineIdCacheForTesting() {
    std::lock_guard<std::mutex> guard(machineIdLock);
    cachedMachineId.clear();
}

std::string NewRunId() {
    GUID guid{};
    CoCreateGuid(&guid);
    char text[40];
    // Zero-padded widths give 8 + 4 + 4 + 8 × 2 = 32 characters, without braces or dashes.
    std::snprintf(text, sizeof(text), "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}
