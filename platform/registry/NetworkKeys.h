// The network adapter keys under HKLM\SYSTEM\CurrentControlSet\Control, served
// read-only from the host's adapter list instead of from files:
//   Network\{4D36E972-...}\<adapter>\Connection  "PnpInstanceID", "Name"
//   Class\{4D36E972-...}\NNNN                    "NetCfgInstanceId", "Characteristics"
#pragma once

#include "platform/registry/RegistryStore.h"

#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace reg {

struct VirtualKey {
    std::vector<std::string> subkeys;
    std::vector<std::pair<std::string, Value>> values;
};

// True when the HKLM path lies inside one of the two adapter areas.
bool IsNetworkKeyPath(const std::vector<std::string>& parts);
// The key at that path; false when there is none.
bool LookupNetworkKey(const std::vector<std::string>& parts, VirtualKey& key);

}  // namespace reg
}  // namespace platform
