/*
 * Tests how a machine's identity is made from its network adapters, and the address sorting and
 * run ids that go with it. Each adapter test builds a fake tree, points an environment variable at
 * it and asks for the identity. A found identity is cached for the whole process, so the fixture
 * clears the cache around each test, and tests that change trees midway clear it themselves.
 */
#include "sysinfo/MachineId.h"

#include "tests/sysinfo/FakeNetTree.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

using testsupport::FakeNetTree;
using testsupport::ScopedEnv;
using Kind = testsupport::FakeNetTree::Kind;

namespace {

struct Adapter {
    const char* name;
    unsigned index;
    const char* address;
    Kind kind;
};

// Gives each test an empty registry folder of its own and an empty identity cache.
class MachineIdTest : public ::testing::Test {
protected:
    MachineIdTest() { ResetMachineIdCacheForTesting(); }
    ~MachineIdTest() override { ResetMachineIdCacheForTesting(); }

    testsupport::TempDir registryDir;
    // Declared after registryDir because it uses that folder's path; in the reverse order of
    // destruction the variable is restored before the folder is deleted.
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", registryDir.Path()};
};

// Physical adapters, when there are any, push virtual ones out; otherwise the first three adapters
// count. The addresses are then sorted and joined with colons. In the case with four virtual
// adapters, v4 has the lowest address but comes fourth, so it is dropped before the sorting could
// put it first.
TEST_F(MachineIdTest, IdentityFromTheAdapters) {
    struct Case {
        const char* what;
        std::vector<Adapter> adapters;
        const char* identity;
    } cases[] = {
        {"a physical adapter beside a virtual one",
         {{"docker0", 2, "02:42:ac:11:00:02", Kind::Virtual},
          {"eth0", 3, "00:1A:2B:3C:4D:5E", Kind::Usb}},
         "00-1a-2b-3c-4d-5e"},
        {"physical adapters are sorted",
         {{"eth0", 2, "10:00:00:00:00:01", Kind::Pci}, {"eth1", 3, "0a:00:00:00:00:02", Kind::Usb}},
         "0a-00-00-00-00-02:10-00-00-00-00-01"},
        {"a PCI adapter that is also physical counts once",
         {{"eth0", 2, "00:11:22:33:44:55", Kind::Pci}},
         "00-11-22-33-44-55"},
        {"none physical, the first has a VMware address",
         {{"vmnet1", 2, "00:50:56:c0:00:01", Kind::Virtual}},
         "00-50-56-c0-00-01"},
        {"a VMware address accepted first keeps later ones out",
         {{"vmnet1", 2, "00:50:56:c0:00:01", Kind::Virtual},
          {"veth1", 3, "11:22:33:44:55:66", Kind::Virtual}},
         "00-50-56-c0-00-01"},
        {"none physical: the first three, sorted",
         {{"v3", 2, "33:00:00:00:00:00", Kind::Virtual},
          {"v2", 3, "22:00:00:00:00:00", Kind::Virtual},
          {"v1", 4, "11:00:00:00:00:00", Kind::Virtual},
          {"v4", 5, "00:00:00:00:00:44", Kind::Virtual}},
         "11-00-00-00-00-00:22-00-00-00-00-00:33-00-00-00-00-00"},
        {"prefixes written in upper case never match the lower-case texts",
         {{"vmnet8", 2, "00:0c:29:00:00:01", Kind::Virtual},
          {"veth1", 3, "22:00:00:00:00:00", Kind::Virtual}},
         "00-0c-29-00-00-01:22-00-00-00-00-00"},
        {"only the first six bytes of a longer address",
         {{"ib0", 2, "00:11:22:33:44:55:66:77", Kind::Pci}},
         "00-11-22-33-44-55"},
        {"no adapters", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeNetTree tree;
        for (const auto& a : c.adapters) tree.Add(a.name, a.index, a.address, a.kind);
        ScopedEnv root{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
        // Without this, every case after the first would get the identity of the case before it.
        ResetMachineIdCacheForTesting();
        EXPECT_EQ(c.identity, GetMachineId());
    }
}

TEST_F(MachineIdTest, TheFirstIdentityIsKeptEvenWhenAdaptersChange) {
    FakeNetTree tree;
    tree.Add("eth0", 2, "00:1a:2b:3c:4d:5e", Kind::Pci);
    ScopedEnv root{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
    EXPECT_EQ("00-1a-2b-3c-4d-5e", GetMachineId());
    tree.Remove("eth0");
    tree.Add("eth1", 3, "00:00:00:00:00:01", Kind::Pci);
    // The tree now holds only eth1, so the old address can come from nowhere but the cache.
    EXPECT_EQ("00-1a-2b-3c-4d-5e", GetMachineId());
    ResetMachineIdCacheForTesting();
    EXPECT_EQ("00-00-00-00-00-01", GetMachineId());
}

TEST_F(MachineIdTest, AnEmptyIdentityIsNotKept) {
    FakeNetTree tree;
    ScopedEnv root{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
    // An empty result must not be cached, or a machine whose network comes up late would stay
    // without an identity; the next call has to look again.
    EXPECT_EQ("", GetMachineId());
    tree.Add("eth0", 2, "00:1a:2b:3c:4d:5e", Kind::Usb);
    EXPECT_EQ("00-1a-2b-3c-4d-5e", GetMachineId());
}

TEST_F(MachineIdTest, ThreadsAgreeOnOneIdentity) {
    FakeNetTree tree;
    tree.Add("eth0", 2, "10:00:00:00:00:01", Kind::Pci);
    tree.Add("eth1", 3, "0a:00:00:00:00:02", Kind::Usb);
    ScopedEnv root{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
    // Sized before the threads start, so each one writes to its own element and no element moves.
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&result] { result = GetMachineId(); });
    // The results may be read only after all threads have ended.
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ("0a-00-00-00-00-02:10-00-00-00-00-01", result);
}

// The USB adapter shows that the two tests are separate: it is physical without being on PCI,
// while enp3s0 is both and virbr0 neither. An unknown name answers false to both.
TEST_F(MachineIdTest, AdapterTestsReadTheAdapterKeys) {
    FakeNetTree tree;
    tree.Add("enp3s0", 2, "00:00:00:00:00:01", Kind::Pci);
    tree.Add("enx0011", 3, "00:00:00:00:00:02", Kind::Usb);
    tree.Add("virbr0", 4, "00:00:00:00:00:03", Kind::Virtual);
    ScopedEnv root{"WIN32_STANDIN_NET_ROOT", tree.NetRoot()};
    EXPECT_TRUE(IsPciConnection("enp3s0"));
    EXPECT_TRUE(IsPhysicalClass("enp3s0"));
    EXPECT_FALSE(IsPciConnection("enx0011"));
    EXPECT_TRUE(IsPhysicalClass("enx0011"));
    EXPECT_FALSE(IsPciConnection("virbr0"));
    EXPECT_FALSE(IsPhysicalClass("virbr0"));
    EXPECT_FALSE(IsPciConnection("missing"));
    EXPECT_FALSE(IsPhysicalClass("missing"));
    // The instance name compares with case.
    EXPECT_FALSE(IsPhysicalClass("ENX0011"));
    // This list takes adapters of every kind, so the virtual virbr0 is in it although it would not
    // count for the identity here.
    EXPECT_EQ("00-00-00-00-00-01:00-00-00-00-00-02:00-00-00-00-00-03", FirstThreeAddresses());
}

// Upper case sorts before lower case, so "a:B" becomes "B:a". An empty piece is kept and comes
// first: "a:" splits into "a" and "", which gives ":a".
TEST(SortAddressesTest, SortsByBytes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},
                 {"b", "b"},
                 {"b:a", "a:b"},
                 {"a:B", "B:a"},
                 {"c:a:b", "a:b:c"},
                 {"a:", ":a"},
                 {"10-00:0a-00", "0a-00:10-00"}};
    for (const auto& c : cases) EXPECT_EQ(c.out, SortAddresses(c.in)) << c.in;
}

TEST(NewRunIdTest, ThirtyTwoUpperCaseHexDigitsEachTime) {
    std::string first = NewRunId();
    std::string second = NewRunId();
    EXPECT_NE(first, second);
    for (const auto& id : {first, second}) {
        // Stops the test at a wrong length, before the digits are looked at one by one.
        ASSERT_EQ(32u, id.size());
        for (char c : id)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))
                << id;
    }
}

}  // namespace
