/*
 * Checks the fixed byte layout of the setup header and how the version resource is turned into
 * version, build date and caption. The resource cases replace or remove entry 504 through
 * process-wide overrides, which the fixture clears after each test. Language is process-wide as
 * well, so tests that compare captions select it first. The last tests cover the built-in
 * resources themselves and their return once overrides are cleared.
 */
#include "app/ILog.h"
#include "app/SetupHeader.h"
#include "lang/Language.h"
#include "platform/resource/ResourceTable.h"
#include "platform/win32.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

class SetupHeaderTest : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearResourceOverrides(); }
};

}  // namespace

TEST_F(SetupHeaderTest, RecordLayoutPutsEachFieldAtItsOffset) {
    SetupHeader header;
    // Filling with a non-zero pattern shows that InitSetupHeader really clears the record; fresh
    // memory might happen to be zero.
    std::memset(header.bytes, 0xAB, sizeof(header.bytes));
    InitSetupHeader(header);
    FillSetupHeader(header);
    // Each byte of the number is different, so the comparison below fixes the order as least
    // significant byte first.
    header.SetPackageSize(0x0102030405060708ull);

    EXPECT_EQ(std::memcmp(header.bytes, "VRmarkPP", 8), 0);
    EXPECT_EQ(header.bytes[8], 0);  // no terminator after the signature, reserved zero
    const unsigned char size[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(header.bytes + 32, size, 8), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(header.bytes + 121), "Clipvane");
    EXPECT_STREQ(reinterpret_cast<const char*>(header.bytes + 185), "Clipvane");
    EXPECT_STREQ(reinterpret_cast<const char*>(header.bytes + 249), "1.0.0.0");
    EXPECT_STREQ(reinterpret_cast<const char*>(header.bytes + 281), "Clipvane");
    EXPECT_EQ(header.bytes[297], 0);  // no build date before the version resource is read
    // Covers the gap between the size at 32 to 39 and the first name at 121, where leftover 0xAB
    // bytes would show.
    for (size_t i = 40; i < 121; ++i) ASSERT_EQ(header.bytes[i], 0) << i;
}

TEST_F(SetupHeaderTest, ReadVersionResourceCases) {
    SelectLanguage(L"Clipvane", 0x0407);
    // A three-part version is refused without an error record, while an empty or missing resource
    // is refused and logged. A null display skips the caption check, because the channel word
    // depends on the language and has its own test.
    struct Case {
        const char* resource;  // nullptr: the resource is missing
        bool ok;
        const char* version;
        const char* date;
        const wchar_t* display;
        bool logsError;
    } cases[] = {
        {"1.2.2.1 official (26/04/2024)", true, "1.2.2.1", "26/04/2024", nullptr, false},
        {"1.2.2.1", true, "1.2.2.1", "", L"1.2.2.1", false},
        {"1.2.2", false, "", "", L"", false},
        {"", false, "", "", L"", true},
        {nullptr, false, "", "", L"", true},
    };
    testsupport::TempDir dir;
    std::string logPath = dir / "install.log";
    GetLog()->Init(std::filesystem::path(logPath).wstring());
    for (const auto& c : cases) {
        if (c.resource) {
            platform::OverrideResource("txt", 504, c.resource);
        } else {
            platform::RemoveResource("txt", 504);
        }
        SetupHeader header;
        InitSetupHeader(header);
        std::string version;
        std::wstring display;
        // The log keeps growing over the cases, so only what is appended after this point belongs
        // to the current one.
        size_t logBefore = testsupport::ReadFile(logPath).size();
        EXPECT_EQ(ReadVersionResource(header, version, display), c.ok) << c.resource;
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(header.BuildDate(), c.date);
        if (c.display) {
            EXPECT_EQ(display, c.display);
        }
        std::string logged = testsupport::ReadFile(logPath).substr(logBefore);
        EXPECT_EQ(logged.find("Get version error!!") != std::string::npos, c.logsError) << logged;
    }
}

TEST_F(SetupHeaderTest, CaptionShowsTheChannelWordInTheInterfaceLanguage) {
    SelectLanguage(L"Clipvane", 0x0409);
    SetupHeader header;
    InitSetupHeader(header);
    std::string version;
    std::wstring display;
    // Reads the built-in resource, so it depends on earlier tests having cleared their overrides.
    ASSERT_TRUE(ReadVersionResource(header, version, display));
    EXPECT_EQ(display, L"1.2.2.1 official (26/04/2024)");

    SelectLanguage(L"Clipvane", 0x0407);
    ASSERT_TRUE(ReadVersionResource(header, version, display));
    // The expected word comes from the language table, so a changed translation does not break the
    // test.
    std::wstring expected = L"1.2.2.1 " + std::wstring(GetLangString(56)) + L" (26/04/2024)";
    EXPECT_EQ(display, expected);
}

TEST_F(SetupHeaderTest, BothVersionResourcesHoldTheReleaseLine) {
    for (int id : {503, 504}) {
        HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"txt");
        ASSERT_NE(r, nullptr) << id;
        // Resource data carries no terminator, so its length has to come from SizeofResource.
        std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, r))),
                         SizeofResource(nullptr, r));
        EXPECT_EQ(text, "1.2.2.1 official (26/04/2024)");
    }
    wchar_t buffer[32];
    ASSERT_GT(LoadStringW(nullptr, 1500, buffer, 32), 0);
    EXPECT_STREQ(buffer, L"official");
}

// Tests of one program share the process: clearing overrides must give back the built-in
// entries, not hide them from every later test.
TEST_F(SetupHeaderTest, ClearedOverridesGiveBackTheBuiltInResource) {
    auto text = [](unsigned id) {
        HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"txt");
        if (r == nullptr) return std::string("<missing>");
        return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, r))),
                           SizeofResource(nullptr, r));
    };
    // Replaces one entry and removes the other, so that clearing is shown to undo both kinds of
    // override.
    platform::OverrideResource("txt", 504, "9.9.9.9");
    platform::RemoveResource("txt", 503);
    EXPECT_EQ(text(504), "9.9.9.9");
    EXPECT_EQ(text(503), "<missing>");
    platform::ClearResourceOverrides();
    EXPECT_EQ(text(503), "1.2.2.1 official (26/04/2024)");
    EXPECT_EQ(text(504), "1.2.2.1 official (26/04/2024)");
}
