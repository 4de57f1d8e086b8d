// The registry calls beneath the key wrapper: names a file cannot hold, enumeration,
// deletion and use from several threads.
#include "platform/win32.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// The store lives in the temporary folder, and the setting that points there is made with the
// members, before SetUp creates the key. Each test works beneath SOFTWARE\Test through that open
// handle.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, nullptr,
                                                 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    }
    void TearDown() override { RegCloseKey(key); }

    // A failure comes back as its code in angle brackets, such as "<2>" for a missing value, so a
    // comparison that fails shows the reason. The buffer holds texts of up to 255 characters and
    // their NUL.
    std::string ReadText(HKEY from, const char* name) {
        char buffer[256] = {};
        DWORD size = sizeof(buffer);
        LONG status =
            RegQueryValueExA(from, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size);
        return status == ERROR_SUCCESS ? std::string(buffer) : "<" + std::to_string(status) + ">";
    }
    void WriteText(HKEY to, const char* name, const std::string& text) {
        ASSERT_EQ(ERROR_SUCCESS,
                  RegSetValueExA(to, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1)));
    }

    TempDir dir;
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", dir.Path()};
    HKEY key = nullptr;
};

TEST_F(RegistryTest, ValueNamesThatNoFileNameCanHold) {
    const char* names[] = {"", "a/b", "..", ".", "%41", "@", "with space", "tab\tname"};
    // All values are written before the first is read, so two names that ended up in the same
    // place would show as a wrong text. "%41", for instance, must not be taken for an escaped "A".
    for (const char* name : names) WriteText(key, name, std::string("value of ") + name);
    for (const char* name : names) EXPECT_EQ(std::string("value of ") + name, ReadText(key, name));
    EXPECT_EQ("value of ", ReadText(key, nullptr));  // the default value
    DWORD values = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(sizeof(names) / sizeof(names[0]), values);
}

TEST_F(RegistryTest, SubkeysEnumerateInOrderAndReportTheirEnd) {
    const char* names[] = {"beta", "Alpha", "a/b", ".hidden", "@at"};
    for (const char* name : names) {
        HKEY sub = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                 &sub, nullptr));
        RegCloseKey(sub);
    }
    std::vector<std::string> seen;
    char name[64];
    DWORD size = sizeof(name);
    // RegEnumKeyExA takes the buffer's capacity in size and returns the name's length there
    // without the NUL. It must be reset before each call, or a short name would leave too little
    // room for the next.
    for (DWORD i = 0;
         RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, size = sizeof(name)) {
        EXPECT_EQ(std::string(name).size(), size);
        seen.push_back(name);
    }
    // The order ignores case: "Alpha" comes before "beta", and after "a/b" because '/' sorts
    // before 'l'.
    EXPECT_EQ((std::vector<std::string>{".hidden", "@at", "a/b", "Alpha", "beta"}), seen);
    size = sizeof(name);
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumKeyExA(key, 5, name, &size, nullptr, nullptr, nullptr, nullptr));
    // Index 3 is "Alpha", which needs 6 characters with its NUL, so a capacity of 3 is too small.
    size = 3;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumKeyExA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr));
    HKEY sub = nullptr;
    // Key names match in any case, here even for a name with a slash in it.
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(key, "A/B", 0, KEY_READ, &sub));
    RegCloseKey(sub);
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
    WriteText(key, "Name", "x");
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key, "NAME"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key, "Name"));
    HKEY sub = nullptr;
    // One call creates both levels, Child and then Grandchild.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key, "Child\\Grandchild", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &sub, nullptr));
    WriteText(sub, "v", "1");
    RegCloseKey(sub);
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(key, "Child"));  // still has a subkey
    // A value left in the key, here "v", does not stop its deletion; only subkeys do.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(key, "child\\grandchild"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test\\Child"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(key, "Child", 0, KEY_READ, &sub));
}

TEST_F(RegistryTest, CreateReportsWhetherTheKeyIsNew) {
    HKEY sub = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &sub, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    RegCloseKey(sub);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(key, "NEW", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &sub, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_OPENED_EXISTING_KEY), disposition);
    RegCloseKey(sub);
    // The handle was closed one line earlier, so a second close must be recognized and refused.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(sub));
}

TEST_F(RegistryTest, StoreThatCannotBeWrittenFails) {
    TempDir other;
    testsupport::WriteFile(other / "file", "x");
    // Takes effect for the next call, although the fixture's key is already open in the other
    // store.
    ScopedEnv blocked{"WIN32_STANDIN_REGISTRY", other / "file"};  // a file where a folder should be
    HKEY sub = nullptr;
    EXPECT_NE(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &sub, nullptr));
    EXPECT_EQ(nullptr, sub);
}

TEST_F(RegistryTest, HandlesAreSharedSafelyBetweenThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes a value of its own through the shared key, while it also opens and
        // closes handles of its own. t is captured by value because the loop goes on changing it.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                std::string name = "v" + std::to_string(t);
                std::string text = std::to_string(i);
                RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1));
                HKEY own = nullptr;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &own) ==
                    ERROR_SUCCESS) {
                    char buffer[16];
                    DWORD size = sizeof(buffer);
                    RegQueryValueExA(own, name.c_str(), nullptr, nullptr,
                                     reinterpret_cast<LPBYTE>(buffer), &size);
                    RegCloseKey(own);
                }
            }
        });
    }
    // All threads must end before the values are read, and before TearDown closes the key that
    // they share.
    for (auto& thread : threads) thread.join();
    // The last of the 50 rounds writes 49, so any other text means that a write was lost or mixed
    // up.
    for (int t = 0; t < 4; ++t) EXPECT_EQ("49", ReadText(key, ("v" + std::to_string(t)).c_str()));
}

}  // namespace
