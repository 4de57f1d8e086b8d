/*
 * Answers lookups of two registry areas from the current adapter list, so nothing is stored for
 * them. Classify decides whether a split path lies in an area and hands on what follows the GUID;
 * LookupNetwork or LookupClass then fills a VirtualKey with subkeys or values. The areas are tied
 * together by the adapter name: it is the subkey name in the first and the NetCfgInstanceId value
 * in the second. The list is fetched anew at each lookup.
 */
#include "platform/registry/NetworkKeys.h"

#include "platform/net/NetAdapters.h"

#include <cstdio>

namespace platform {
namespace reg {
namespace {

const char* const kControlPath[] = {"SYSTEM", "CurrentControlSet", "Control"};
const char kAdapterClass[] = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Characteristics bits of a network class entry.
const DWORD kNcfVirtual = 0x1;
const DWORD kNcfPhysical = 0x4;
const DWORD kNcfHasUi = 0x80;

enum class Area { None, Network, Class };

// The area of the path and the parts that follow the class GUID.
Area Classify(const std::vector<std::string>& parts, std::vector<std::string>& rest) {
    // Five parts are the least that reach the GUID. SYSTEM\CurrentControlSet\Control\Network alone
    // gives None, while adding the GUID and eth0 gives Network with rest = {eth0}.
    if (parts.size() < 5) return Area::None;
    for (size_t i = 0; i < 3; ++i) {
        if (!NamesEqual(parts[i], kControlPath[i])) return Area::None;
    }
    if (!NamesEqual(parts[4], kAdapterClass)) return Area::None;
    rest.assign(parts.begin() + 5, parts.end());
    if (NamesEqual(parts[3], "Network")) return Area::Network;
    if (NamesEqual(parts[3], "Class")) return Area::Class;
    return Area::None;
}

Value Text(const std::string& text) {
    Value v;
    v.type = REG_SZ;
    v.data.assign(text.begin(), text.end());
    // The terminating zero belongs to the stored data, so "eth0" takes 5 bytes.
    v.data.push_back(0);
    return v;
}

Value Dword(DWORD number) {
    Value v;
    v.type = REG_DWORD;
    // Lowest byte first, as REG_DWORD data is laid out: 0x84 becomes 84 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        v.data.push_back(static_cast<BYTE>(number >> shift));
    return v;
}

std::string ClassEntryName(size_t i) {
    char name[16];
    // The number is the adapter's position in the list, padded to four digits: 0 gives "0000", 12
    // gives "0012". It can therefore shift when the adapter list changes between two lookups.
    std::snprintf(name, sizeof(name), "%04u", static_cast<unsigned>(i));
    return name;
}

// The readers of this value take a leading ";PCI" as the mark of an adapter on the
// PCI bus, so PCI adapters carry it; others read as root-enumerated devices.
std::string PnpInstanceId(const NetAdapter& a) {
    return a.pci ? ";PCI\\" + a.name : "ROOT\\NET\\" + a.name;
}

bool LookupNetwork(const std::vector<std::string>& rest, const std::vector<NetAdapter>& adapters,
                   VirtualKey& key) {
    // An empty rest is the GUID key itself, whose subkeys are the adapters. One part is an
    // adapter, two parts its Connection key, and any other path below an adapter does not exist.
    if (rest.empty()) {
        for (const auto& a : adapters) key.subkeys.push_back(a.name);
        return true;
    }
    for (const auto& a : adapters) {
        if (!NamesEqual(rest[0], a.name)) continue;
        if (rest.size() == 1) {
            key.subkeys.push_back("Connection");
            return true;
        }
        if (rest.size() == 2 && NamesEqual(rest[1], "Connection")) {
            key.values.emplace_back("Name", Text(a.name));
            key.values.emplace_back("PnpInstanceID", Text(PnpInstanceId(a)));
            return true;
        }
        return false;
    }
    return false;
}

bool LookupClass(const std::vector<std::string>& rest, const std::vector<NetAdapter>& adapters,
                 VirtualKey& key) {
    if (rest.empty()) {
        for (size_t i = 0; i < adapters.size(); ++i) key.subkeys.push_back(ClassEntryName(i));
        return true;
    }
    // Class entries have values but no subkeys, so a deeper path is not found.
    if (rest.size() != 1) return false;
    for (size_t i = 0; i < adapters.size(); ++i) {
        if (!NamesEqual(rest[0], ClassEntryName(i))) continue;
        const NetAdapter& a = adapters[i];
        // A physical adapter gets 0x4 | 0x80 = 0x84, any other 0x1.
        DWORD characteristics = a.physical ? (kNcfPhysical | kNcfHasUi) : kNcfVirtual;
        key.values.emplace_back("Characteristics", Dword(characteristics));
        key.values.emplace_back("DriverDesc", Text(a.name));
        key.values.emplace_back("NetCfgInstanceId", Text(a.name));
        return true;
    }
    return false;
}

}  // namespace

bool IsNetworkKeyPath(const std::vector<std::string>& parts) {
    std::vector<std::string> rest;
    return Classify(parts, rest) != Area::None;
}

bool LookupNetworkKey(const std::vector<std::string>& parts, VirtualKey& key) {
    key = VirtualKey{};
    std::vector<std::string> rest;
    Area area = Classify(parts, rest);
    // The path is tested first, so the adapters are listed only for paths inside an area.
    if (area == Area::None) return false;
    std::vector<NetAdapter> adapters = ListNetAdapters();
    return area == Area::Network ? LookupNetwork(rest, adapters, key)
                                 : LookupClass(rest, adapters, key);
}

}  // namespace reg
}  // namespace platform
