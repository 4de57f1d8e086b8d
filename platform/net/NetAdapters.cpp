/*
 * Builds a sorted list of the host's network adapters from a sysfs-style tree with one folder per
 * interface. ListNetAdapters walks the root folder and hands each entry to ReadAdapter, which
 * reads the small text files in it and follows its links to classify the device. Entries it
 * rejects are dropped without an error, and a root that cannot be opened gives an empty list.
 */
#include "platform/net/NetAdapters.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace platform {
namespace {

// A file that cannot be opened gives an empty string, so a missing address becomes an empty vector
// and a missing ifindex becomes 0.
std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Takes up to two hex digits, then a colon or the end: "00:1b:44" gives 0, 27, 68. Any other
// separator discards everything read so far.
std::vector<unsigned char> ParseAddress(const std::string& text) {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned value = 0;
        int used = 0;
        if (std::sscanf(text.c_str() + pos, "%2x%n", &value, &used) != 1) return {};
        bytes.push_back(static_cast<unsigned char>(value));
        pos += static_cast<size_t>(used);
        if (pos < text.size() && text[pos] != ':') return {};
        ++pos;
    }
    return bytes;
}

bool AllZero(const std::vector<unsigned char>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; });
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadAdapter(const std::string& folder, const std::string& name, NetAdapter& adapter) {
    adapter.name = name;
    adapter.address = ParseAddress(ReadLine(folder + "/address"));
    // Loopback (type 772) has an all-zero address; tunnels have none.
    if (adapter.address.empty() || AllZero(adapter.address) || name == "lo") return false;
    adapter.index =
        static_cast<unsigned>(std::strtoul(ReadLine(folder + "/ifindex").c_str(), nullptr, 10));
    struct stat st {};
    bool hasDevice = stat((folder + "/device").c_str(), &st) == 0;
    // Entries in /sys/class/net are links into /sys/devices, so only the resolved path shows
    // whether the device is virtual.
    std::string resolved = RealPath(folder);
    adapter.physical = hasDevice && resolved.find("/devices/virtual/") == std::string::npos;
    // A paravirtual card (virtio) is a child of the PCI function that Windows would see.
    adapter.pci =
        adapter.physical && (BaseName(RealPath(folder + "/device/subsystem")) == "pci" ||
                             BaseName(RealPath(folder + "/device/../subsystem")) == "pci");
    return true;
}

}  // namespace

std::vector<NetAdapter> ListNetAdapters() {
    const char* env = std::getenv("WIN32_STANDIN_NET_ROOT");
    std::string root = (env && *env) ? env : "/sys/class/net";
    std::vector<NetAdapter> adapters;
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) return adapters;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        NetAdapter adapter;
        if (ReadAdapter(root + "/" + name, name, adapter)) adapters.push_back(adapter);
    }
    closedir(dir);
    // readdir promises no order; the name settles ties, such as several adapters whose index was
    // read as 0.
    std::sort(adapters.begin(), adapters.end(), [](const NetAdapter& a, const NetAdapter& b) {
        return a.index != b.index ? a.index < b.index : a.name < b.name;
    });
    return adapters;
}

}  // namespace platform
