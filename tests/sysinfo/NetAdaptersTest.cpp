// The host's adapter list and the two views made from it: GetAdaptersInfo and the
// network adapter registry keys.
#include "platform/net/NetAdapters.h"
#include "platform/win32.h"

#include "tests/sysinfo/FakeNetTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FakeNetTree;
using testsupport::ScopedEnv;
using Kind = testsupport::FakeNetTree::Kind;

namespace {

// The fixture points adapter lookups at a made-up tree of seven interfaces and registry access at
// a fresh directory. Member order matters: each ScopedEnv takes its value from the member declared
// before it, so the tree and the directory must already exist. The environment variables are set
// before the constructor body adds the first interface.
class NetAdaptersTest : public ::testing::Test {
protected:
    NetAdaptersTest() {
        tree.Add("lo", 1, "00:00:00:00:00:00", Kind::Loopback);
        tree.Add("wlp2s0", 3, "a0:b1:c2:d3:e4:f5", Kind::Pci);
        tree.Add("enp0s31f6", 2, "00:1a:2b:3c:4d:5e", Kind::Pci);
        tree.Add("enx001122", 5, "00:11:22:33:44:55", Kind::Usb);
        tree.Add("docker0", 4, "02:42:ac:11:00:02", Kind::Virtual);
        // This is the one entry with an empty hardware address. The expected lists below leave it
        // out, together with the loopback entry.
        tree.Add("tun0", 6, "", Kind::Virtual);
        tree.Add("ens3", 7, "52:54:00:12:34:56", Kind::Virtio);
    }

    FakeNetTree tree;
    ScopedEnv netRoot{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
    testsupport::TempDir registryDir;
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", registryDir.Path()};
};

TEST_F(NetAdaptersTest, ListsAdaptersByIndexWithTheirKind) {
    std::vector<platform::NetAdapter> list = platform::ListNetAdapters();
    // Seven entries minus lo and tun0 leaves five. This has to be an ASSERT because the loop below
    // uses the list's length to index the five-element table.
    ASSERT_EQ(5u, list.size());
    struct Expected {
        const char* name;
        unsigned index;
        bool pci;
        bool physical;
    } expected[] = {{"enp0s31f6", 2, true, true},
                    {"wlp2s0", 3, true, true},
                    {"docker0", 4, false, false},
                    {"enx001122", 5, false, true},
                    {"ens3", 7, true, true}};
    // The tree was filled in the order 3, 2, 5, 4, 6, 7, so matching position by position also
    // proves that the list is sorted by index.
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].name, list[i].name);
        EXPECT_EQ(expected[i].index, list[i].index);
        EXPECT_EQ(expected[i].pci, list[i].pci);
        EXPECT_EQ(expected[i].physical, list[i].physical);
    }
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}), list[0].address);
}

TEST_F(NetAdaptersTest, TheHostListCanBeRead) {
    ScopedEnv host{"WIN32_STANDIN_NET_ROOT", ""};
    // Nothing is asserted about how many adapters a machine has, so an empty list passes. Only the
    // two rules that hold for each listed adapter are checked.
    for (const auto& adapter : platform::ListNetAdapters()) {
        EXPECT_NE("lo", adapter.name);
        EXPECT_FALSE(adapter.address.empty());
    }
}

TEST_F(NetAdaptersTest, GetAdaptersInfoAsksForTheSizeItNeeds) {
    ULONG size = 0;
    // A null buffer with size 0 is the sizing call: it fails with the overflow code but writes the
    // needed byte count into size.
    EXPECT_EQ(static_cast<DWORD>(ERROR_BUFFER_OVERFLOW), GetAdaptersInfo(nullptr, &size));
    EXPECT_EQ(5 * sizeof(IP_ADAPTER_INFO), size);
    // Four records are one too few, so the call must report the full need of five again rather
    // than fill in a partial list.
    std::vector<IP_ADAPTER_INFO> small(4);
    size = static_cast<ULONG>(4 * sizeof(IP_ADAPTER_INFO));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BUFFER_OVERFLOW), GetAdaptersInfo(small.data(), &size));
    EXPECT_EQ(5 * sizeof(IP_ADAPTER_INFO), size);

    // The size reported by the failed call is used unchanged, which proves that it is enough for
    // the call that follows.
    std::vector<unsigned char> buffer(size);
    auto* first = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data());
    ASSERT_EQ(static_cast<DWORD>(NO_ERROR), GetAdaptersInfo(first, &size));
    std::vector<std::string> names;
    for (auto* a = first; a; a = a->Next) {
        // Each Next pointer must stay inside the caller's buffer, since the caller frees nothing
        // but that one block.
        EXPECT_GE(reinterpret_cast<unsigned char*>(a), buffer.data());
        EXPECT_LT(reinterpret_cast<unsigned char*>(a), buffer.data() + buffer.size());
        names.push_back(a->AdapterName);
    }
    EXPECT_EQ((std::vector<std::string>{"enp0s31f6", "wlp2s0", "docker0", "enx001122", "ens3"}),
              names);
    EXPECT_EQ(6u, first->AddressLength);
    // 0x5e is the last byte of the address given to enp0s31f6, which comes first because it has
    // the lowest index, 2.
    EXPECT_EQ(0x5e, first->Address[5]);
    EXPECT_EQ(2u, first->Index);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetAdaptersInfo(first, nullptr));
}

TEST_F(NetAdaptersTest, NoAdaptersIsNoData) {
    FakeNetTree empty;
    ScopedEnv root{"WIN32_STANDIN_NET_ROOT", empty.NetRoot()};
    ULONG size = 0;
    // With no interfaces the sizing call must say there is no data, not ask for a buffer of zero
    // bytes.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_DATA), GetAdaptersInfo(nullptr, &size));
}

// Reads one string value under HKEY_LOCAL_MACHINE and folds failures into marker texts, so a test
// can compare a missing key or value with a plain EXPECT_EQ. The key is closed before the result
// is chosen, on success and failure alike.
std::string ReadText(const std::string& path, const char* name) {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key);
    if (status != ERROR_SUCCESS) return "<no key>";
    char buffer[260] = {};
    DWORD size = sizeof(buffer);
    status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? buffer : "<no value>";
}

// This prefix ends in a backslash and kClass does not, so text added to kClass has to bring its
// own separator.
const std::string kNetwork =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
const std::string kClass =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

TEST_F(NetAdaptersTest, ConnectionKeysMarkPciAdapters) {
    // A PCI adapter's instance ID starts with ";PCI\", while the USB one below gets a "ROOT\NET\"
    // prefix although it counts as physical.
    EXPECT_EQ(";PCI\\enp0s31f6", ReadText(kNetwork + "enp0s31f6\\Connection", "PnpInstanceID"));
    EXPECT_EQ("ROOT\\NET\\enx001122",
              ReadText(kNetwork + "enx001122\\Connection", "PnpInstanceID"));
    // Both the adapter name and the subkey differ in case from the real ones, so this lookup
    // passes only if key names are matched without regard to case.
    EXPECT_EQ("docker0", ReadText(kNetwork + "DOCKER0\\connection", "Name"));
    // Adapters left out of the list have no key, and neither does a subkey other than Connection
    // under a listed adapter.
    EXPECT_EQ("<no key>", ReadText(kNetwork + "lo\\Connection", "PnpInstanceID"));
    EXPECT_EQ("<no key>", ReadText(kNetwork + "enp0s31f6\\Other", "PnpInstanceID"));
}

TEST_F(NetAdaptersTest, ClassKeysListEveryAdapterWithItsCharacteristics) {
    HKEY classKey = nullptr;
    // Lower-case letters in the class GUID name the same key.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                                           "system\\currentcontrolset\\control\\class\\"
                                           "{4d36e972-e325-11ce-bfc1-08002be10318}",
                                           0, KEY_READ, &classKey));
    DWORD count = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(classKey, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(5u, count);
    std::vector<std::pair<std::string, DWORD>> seen;
    for (DWORD i = 0; i < count; ++i) {
        char name[64];
        // RegEnumKeyExA takes the buffer's capacity here and overwrites it with the name's length,
        // so it must be set again on each pass.
        DWORD length = sizeof(name);
        ASSERT_EQ(ERROR_SUCCESS,
                  RegEnumKeyExA(classKey, i, name, &length, nullptr, nullptr, nullptr, nullptr));
        HKEY entry = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(classKey, name, 0, KEY_READ, &entry));
        char instance[64] = {};
        DWORD size = sizeof(instance);
        DWORD characteristics = 0, numberSize = sizeof(characteristics), type = 0;
        EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(entry, "NetCfgInstanceId", nullptr, nullptr,
                                                  reinterpret_cast<LPBYTE>(instance), &size));
        EXPECT_EQ(ERROR_SUCCESS,
                  RegQueryValueExA(entry, "Characteristics", nullptr, &type,
                                   reinterpret_cast<LPBYTE>(&characteristics), &numberSize));
        EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
        // Only bit 0x4 is kept, so other bits may change without breaking the test. It is set for
        // the same adapters that the first test expects to be physical: docker0 gives 0, the other
        // four give 4.
        seen.emplace_back(instance, characteristics & 0x4);
        // Read-only: the adapter keys are the host's, not ours to change.
        EXPECT_EQ(ERROR_ACCESS_DENIED,
                  RegSetValueExA(entry, "Characteristics", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&characteristics), 4));
        RegCloseKey(entry);
    }
    RegCloseKey(classKey);
    std::vector<std::pair<std::string, DWORD>> expected = {
        {"enp0s31f6", 4}, {"wlp2s0", 4}, {"docker0", 0}, {"enx001122", 4}, {"ens3", 4}};
    // Comparing whole vectors also fixes the order of the subkeys, which follows the adapter index
    // just as GetAdaptersInfo does.
    EXPECT_EQ(expected, seen);
    HKEY key = nullptr;
    // Creating a new subkey is refused as well, so the class key cannot gain entries that match no
    // adapter.
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kClass + "\\0099").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr));
}

}  // namespace
