// The host's network adapters as the stand-in sees them: the IP Helper list and the
// adapter registry keys are both made from this one enumeration.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct NetAdapter {
    std::string name;              // interface name, stands in for the GUID text
    unsigned index = 0;            // interface index; the list is ordered by it
    std::vector<unsigned char> address;  // hardware address bytes
    bool pci = false;              // the device's subsystem is pci
    bool physical = false;         // the device is not under /sys/devices/virtual
};

// Reads WIN32_STANDIN_NET_ROOT (default /sys/class/net); tests point it at a fixture
// tree of the same shape. Loopback and adapters without a hardware address are left out.
std::vector<NetAdapter> ListNetAdapters();

}  // namespace platform
