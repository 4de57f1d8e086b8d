/*
 * Exercises a registry key wrapper against a registry that is kept as folders on disk. The fixture
 * points an environment variable at a fresh temporary directory, so every test starts without keys
 * and can look at the folders directly. Tests usually create a key, write through the wrapper, and
 * read back through the wrapper or through raw registry calls on its handle. Results come as
 * Windows status codes, and the read checks also cover what happens to the output variable on
 * failure.
 */
#include "install/CMyRegKey.h"

#include "platform/base/WidePath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// False both for a missing path and for something that is not a directory. The path is used as
// spelled, so on a case-sensitive file system this also checks the letter case of a key.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class CMyRegKeyTest : public ::testing::Test {
protected:
    // The directory is declared first because the variable below takes its path. Destruction runs
    // in reverse, so the variable's guard goes before the directory does.
    TempDir dir;
    ScopedEnv registry{"WIN32_STANDIN_REGISTRY", dir.Path()};
    const std::string hklm = dir / "HKEY_LOCAL_MACHINE";
};

TEST_F(CMyRegKeyTest, ValuesRoundTripThroughThe32BitView) {
    {
        // This key ends with the block, so the reads below go through a newly opened one.
        CMyRegKey key;
        // The last argument decides whether a missing key is created; with false, opening it
        // fails.
        ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane\\Setup", true));
        // The path is reported as it was passed in, although the key itself is stored under
        // WOW6432Node.
        EXPECT_EQ("SOFTWARE\\Clipvane\\Setup", key.SubKey());
        EXPECT_EQ(ERROR_SUCCESS, key.WriteString("InstallPath", "C:\\Program Files\\Clipvane"));
        EXPECT_EQ(ERROR_SUCCESS, key.WriteDword("Version", 0x01020304));
    }
    // The 32-bit view puts keys below SOFTWARE into WOW6432Node, and nothing may appear at the
    // unredirected place.
    EXPECT_TRUE(IsFolder(hklm + "/SOFTWARE/WOW6432Node/Clipvane/Setup"));
    EXPECT_FALSE(IsFolder(hklm + "/SOFTWARE/Clipvane"));

    CMyRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane\\Setup", false));
    std::string text;
    DWORD number = 0;
    EXPECT_EQ(ERROR_SUCCESS, key.ReadString("InstallPath", text));
    EXPECT_EQ("C:\\Program Files\\Clipvane", text);
    EXPECT_EQ(ERROR_SUCCESS, key.ReadDword("Version", number));
    EXPECT_EQ(0x01020304u, number);

    // The 32-bit view can also be named explicitly; the 64-bit view does not see the key.
    CMyRegKey wow;
    EXPECT_EQ(
        ERROR_SUCCESS,
        wow.OpenWithAccess(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Clipvane\\Setup", KEY_READ));
    CMyRegKey native;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              native.OpenWithAccess(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane\\Setup",
                                    KEY_READ | KEY_WOW64_64KEY));
}

TEST_F(CMyRegKeyTest, The64BitViewIsSeparate) {
    HKEY key = nullptr;
    // Created with the raw call, because the wrapper's Open works in the 32-bit view and could not
    // put the key here.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr));
    RegCloseKey(key);
    EXPECT_TRUE(IsFolder(hklm + "/SOFTWARE/Vendor"));
    CMyRegKey legacy;
    // The same path is looked up under WOW6432Node here, where no such key exists.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, legacy.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", false));
    // Keys outside SOFTWARE and other roots are not redirected.
    CMyRegKey user;
    ASSERT_EQ(ERROR_SUCCESS, user.Open(HKEY_CURRENT_USER, "SOFTWARE\\Vendor", true));
    EXPECT_TRUE(IsFolder(dir / "HKEY_CURRENT_USER/SOFTWARE/Vendor"));
}

TEST_F(CMyRegKeyTest, KeyAndValueNamesIgnoreCase) {
    CMyRegKey writer;
    ASSERT_EQ(ERROR_SUCCESS, writer.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane\\Setup", true));
    ASSERT_EQ(ERROR_SUCCESS, writer.WriteString("DisplayName", "first"));
    CMyRegKey again;
    // Create mode with another spelling has to find the existing key; a second folder differing
    // only in case would split the values between them.
    ASSERT_EQ(ERROR_SUCCESS, again.Open(HKEY_LOCAL_MACHINE, "software\\CLIPVANE\\setup", true));
    ASSERT_EQ(ERROR_SUCCESS, again.WriteString("DISPLAYNAME", "second"));

    CMyRegKey reader;
    ASSERT_EQ(ERROR_SUCCESS,
              reader.OpenWithAccess(HKEY_LOCAL_MACHINE, "Software\\clipvane\\SETUP", KEY_READ));
    std::string text;
    EXPECT_EQ(ERROR_SUCCESS, reader.ReadString("displayname", text));
    EXPECT_EQ("second", text);
    DWORD values = 0, subKeys = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(reader.Handle(), nullptr, nullptr, nullptr, &subKeys, nullptr,
                               nullptr, &values, nullptr, nullptr, nullptr, nullptr));
    // One value shows that the second write replaced the first instead of adding a differently
    // spelled one.
    EXPECT_EQ(1u, values);
    // The first spelling stays the key's name.
    EXPECT_TRUE(IsFolder(hklm + "/SOFTWARE/WOW6432Node/Clipvane/Setup"));
    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", &parent));
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr));
    // One subkey shows that the three spellings of the last path part led to a single key.
    EXPECT_EQ(1u, subKeys);
    RegCloseKey(parent);
}

TEST_F(CMyRegKeyTest, ReadStringFitsItsBufferOrLeavesTheOutputAlone) {
    CMyRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    // The lengths lie around a read buffer of 200 bytes: 199 characters and the terminator just
    // fit, while 200 characters need 201 bytes.
    struct Case {
        size_t length;  // characters; the stored value has one byte more
        LONG status;
    } cases[] = {{0, ERROR_SUCCESS},
                 {198, ERROR_SUCCESS},
                 {199, ERROR_SUCCESS},
                 {200, ERROR_MORE_DATA},
                 {1000, ERROR_MORE_DATA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'x');
        ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Path", text));
        std::string out = "unchanged";
        EXPECT_EQ(c.status, key.ReadString("Path", out));
        // On failure the earlier content must survive. An empty value is a success and does clear
        // the output.
        EXPECT_EQ(c.status == ERROR_SUCCESS ? text : "unchanged", out);
    }
    // A value that fills the buffer without a terminator is read without overrun.
    std::string full(200, 'y');
    // The count of 200 covers only the letters, so no terminator is stored. All 200 must come
    // back, which rules out both dropping the last one and reading on past it.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.Handle(), "Raw", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(full.data()), 200));
    std::string out;
    EXPECT_EQ(ERROR_SUCCESS, key.ReadString("Raw", out));
    EXPECT_EQ(full, out);
}

TEST_F(CMyRegKeyTest, ReadWideStringTakesFolderNamesOutsideOneCodePage) {
    CMyRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    const std::wstring folder = L"C:\\Program Files\\\u041a\u043b\u0438\u043f \u89c6\u9891";
    // The limit counts wide characters: 199 and a terminator fit into 200. This letter takes two
    // bytes in UTF-8, so a limit on the 398 stored bytes would already refuse the third case.
    struct Case {
        const char* name;
        std::wstring text;
        LONG status;
    } cases[] = {
        {"Cyrillic and Chinese", folder, ERROR_SUCCESS},
        {"empty", L"", ERROR_SUCCESS},
        {"199 characters", std::wstring(199, L'\u0436'), ERROR_SUCCESS},
        {"200 characters", std::wstring(200, L'\u0436'), ERROR_MORE_DATA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written through the narrow call, whose code page here is UTF-8.
        ASSERT_EQ(ERROR_SUCCESS, key.WriteString("InstallLocation", platform::ToUtf8(c.text)));
        std::wstring out = L"unchanged";
        EXPECT_EQ(c.status, key.ReadWideString(L"InstallLocation", out));
        EXPECT_EQ(c.status == ERROR_SUCCESS ? c.text : L"unchanged", out);
    }
    std::wstring out;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadWideString(L"Missing", out));
}

TEST_F(CMyRegKeyTest, WriteStringStoresTheTerminator) {
    CMyRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Name", "abc"));
    DWORD type = 0, size = 0;
    // Without a data buffer the call only reports the type and the size.
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key.Handle(), "Name", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    // Three letters and the terminator.
    EXPECT_EQ(4u, size);
    char small[2];
    // The size goes in as the room available and comes out as the room needed, so it has to be set
    // again before this call.
    size = sizeof(small);
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key.Handle(), "Name", nullptr, nullptr,
                                                reinterpret_cast<LPBYTE>(small), &size));
    EXPECT_EQ(4u, size);
}

TEST_F(CMyRegKeyTest, ReadDwordSetsTheOutputOnlyOnSuccess) {
    CMyRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Long", "longer than four bytes"));
    ASSERT_EQ(ERROR_SUCCESS, key.WriteString("Short", "ab"));
    DWORD out = 7;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.ReadDword("Missing", out));
    // The text takes 23 bytes with its terminator, too many for a DWORD.
    EXPECT_EQ(ERROR_MORE_DATA, key.ReadDword("Long", out));
    // Checked after both failures, so neither of them may have touched the value.
    EXPECT_EQ(7u, out);
    // Whatever the type: a short text reads as its bytes.
    EXPECT_EQ(ERROR_SUCCESS, key.ReadDword("Short", out));
    // The stored bytes are 61 62 00. Read lowest first they give 0x6261, with the byte that the
    // value does not supply being zero.
    EXPECT_EQ(0x6261u, out);
}

TEST_F(CMyRegKeyTest, ClosedAndMissingKeysReportStatus) {
    CMyRegKey key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", false));
    // Closing is a success even when the open failed, and again when the key is already closed, so
    // callers need not keep track.
    EXPECT_EQ(ERROR_SUCCESS, key.Close());
    ASSERT_EQ(ERROR_SUCCESS, key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    EXPECT_EQ(ERROR_SUCCESS, key.Close());
    EXPECT_EQ(ERROR_SUCCESS, key.Close());
    std::string out;
    // A closed key answers with a status for reads and writes alike.
    EXPECT_EQ(ERROR_INVALID_HANDLE, key.ReadString("x", out));
    EXPECT_EQ(ERROR_INVALID_HANDLE, key.WriteDword("x", 1));
}

TEST_F(CMyRegKeyTest, ReadOnlyKeysRefuseWrites) {
    CMyRegKey writer;
    ASSERT_EQ(ERROR_SUCCESS, writer.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", true));
    CMyRegKey reader;
    ASSERT_EQ(ERROR_SUCCESS,
              reader.OpenWithAccess(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", KEY_READ));
    // The refusal comes from the access asked for at opening, since the key itself can be written,
    // as the next open shows.
    EXPECT_EQ(ERROR_ACCESS_DENIED, reader.WriteDword("x", 1));
    // The legacy open asks for everything it may have.
    CMyRegKey legacy;
    // False here means only that the key is not created; it does not make the key read-only.
    ASSERT_EQ(ERROR_SUCCESS, legacy.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clipvane", false));
    EXPECT_EQ(ERROR_SUCCESS, legacy.WriteDword("x", 1));
}

}  // namespace
