// A temporary tree shaped like /sys: class/net/<name> links to the interface folder
// under devices/, whose `device` link leads to a bus device with a `subsystem` link.
#pragma once

#include "tests/support/TempDir.h"

#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Builds the folders and links through which network adapters are described, so that tests can
// choose the adapters a machine seems to have. Add creates an interface folder under devices/,
// fills in its address, index and type, ties it to a bus where the kind has one, and links it
// under class/net. Remove takes away that last link.
class FakeNetTree {
public:
    enum class Kind { Pci, Virtio, Usb, Virtual, Loopback };

    FakeNetTree() {
        std::filesystem::create_directories(dir / "class/net");
        std::filesystem::create_directories(dir / "bus/pci");
        std::filesystem::create_directories(dir / "bus/usb");
        std::filesystem::create_directories(dir / "bus/virtio");
    }

    std::string NetRoot() const { return dir / "class/net"; }

    void Add(const std::string& name, unsigned index, const std::string& address, Kind kind) {
        std::string deviceFolder;
        std::string folder;
        if (kind == Kind::Virtual || kind == Kind::Loopback) {
            // No device folder is set for these kinds, so they get no `device` link further down,
            // which is what marks them as having no hardware.
            folder = dir / ("devices/virtual/net/" + name);
        } else if (kind == Kind::Virtio) {
            // A virtio device sits below a PCI function: eth0 gives devices/eth0-pci/virtio0,
            // where the inner folder links to bus/virtio and its parent to bus/pci.
            std::string pciFunction = dir / ("devices/" + name + "-pci");
            deviceFolder = pciFunction + "/virtio0";
            std::filesystem::create_directories(deviceFolder);
            std::filesystem::create_directory_symlink(dir / "bus/pci", pciFunction + "/subsystem");
            folder = deviceFolder + "/net/" + name;
        } else {
            deviceFolder = dir / ("devices/" + name + "-device");
            folder = deviceFolder + "/net/" + name;
        }
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/address", address + "\n");
        WriteFile(folder + "/ifindex", std::to_string(index) + "\n");
        WriteFile(folder + "/type", kind == Kind::Loopback ? "772\n" : "1\n");
        if (!deviceFolder.empty()) {
            // For a Pci eth0, `device` leads to devices/eth0-device, whose `subsystem` leads to
            // bus/pci.
            std::filesystem::create_directory_symlink(deviceFolder, folder + "/device");
            std::string bus = dir / (kind == Kind::Pci      ? "bus/pci"
                                     : kind == Kind::Virtio ? "bus/virtio"
                                                            : "bus/usb");
            std::filesystem::create_directory_symlink(bus, deviceFolder + "/subsystem");
        }
        std::filesystem::create_directory_symlink(folder, dir / ("class/net/" + name));
    }

    // Removes the link itself and leaves the folder under devices/. Adding a Pci, Usb or Virtio
    // adapter again under the same name would throw, as its links there still exist.
    void Remove(const std::string& name) { std::filesystem::remove(dir / ("class/net/" + name)); }

private:
    TempDir dir;
};

}  // namespace testsupport
