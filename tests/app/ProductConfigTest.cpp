/*
 * Checks the product's configuration and the helpers that derive a folder path and a bitness from
 * it. The helpers read one process-wide configuration object, so tests install small variants
 * through SetProductConfigForTesting and the fixture puts the ordinary one back. The remaining
 * tests examine the web addresses and the button colour table directly.
 */
#include "app/ClipvaneProductConfig.h"
#include "app/ProductConfig.h"
#include "sysinfo/WindowsVersion.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class NoRootConfig : public ClipvaneProductConfig {
public:
    std::string GetRootName() const override { return ""; }
};

// Reports a platform kind for which the bitness follows the running system instead of being fixed.
class FollowSystemConfig : public ClipvaneProductConfig {
public:
    int GetPlatform() const override { return 17; }
};

class ConfigTest : public ::testing::Test {
protected:
    // Runs after failed tests too, so a variant configuration does not leak into later tests of
    // the same process.
    void TearDown() override { SetProductConfigForTesting(std::make_shared<ClipvaneProductConfig>()); }
};

}  // namespace

TEST_F(ConfigTest, ProductFolderPathDropsAnEmptyRootName) {
    EXPECT_EQ(GetProductFolderPath(), "Clipvane/Clipvane");
    SetProductConfigForTesting(std::make_shared<NoRootConfig>());
    // With an empty root the separator has to go as well; "/Clipvane" would be an absolute path.
    EXPECT_EQ(GetProductFolderPath(), "Clipvane");
}

TEST_F(ConfigTest, PlatformKindDecidesTheProductBitness) {
    testsupport::ScopedEnv arch("WIN32_STANDIN_WINVER", "10.0.19045");
    // Kind 16 is the 64-bit product whatever the system is.
    EXPECT_TRUE(IsProduct64Bit());
    SetProductConfigForTesting(std::make_shared<FollowSystemConfig>());
    // Compares with Is64BitSystem rather than a constant, so the test holds whichever answer the
    // system gives.
    EXPECT_EQ(IsProduct64Bit(), Is64BitSystem());
}

TEST_F(ConfigTest, WebAddressesKeepTheirPathsAndEndWithTheVersionParameter) {
    auto config = GetProductConfig();
    // Only the scheme and the tail are compared, which leaves the host free to change. The page
    // addresses end in "v=" without a value.
    struct Case {
        std::string url;
        std::string tail;
    } cases[] = {
        {config->GetStatsUrl(), "/api/common_json_post/"},
        {config->GetTermsUrl(), "/terms-of-use?s=downloader&v="},
        {config->GetPrivacyUrl(), "/privacy-policy?s=downloader&v="},
        {config->GetThankYouUrl(),
         "/thanks-for-installing-clipvane?s=clipvane_client&ad=clipvane_client_thankyou&downloadmode=1&v="},
        {config->GetThankYouUrl64(),
         "/thanks-for-installing-clipvane?s=clipvane_client&ad=clipvane_client_thankyou&downloadmode=1&v="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.url.rfind("https://", 0), 0u) << c.url;
        // Stops the test when the address is shorter than the tail; otherwise the subtraction
        // below would wrap around and substr would throw.
        ASSERT_GE(c.url.size(), c.tail.size());
        EXPECT_EQ(c.url.substr(c.url.size() - c.tail.size()), c.tail);
    }
}

TEST_F(ConfigTest, ButtonColoursDifferFromTheBaseOnlyInTheNormalBorder) {
    COLORREF product[12], base[12];
    GetProductConfig()->GetButtonColors(product);
    // Fills in the pure virtual methods with empty values, merely so that the inherited
    // GetButtonColors can run without the product's override.
    class Base : public ProductConfigBase {
        std::string GetRootName() const override { return ""; }
        std::string GetProductName() const override { return ""; }
        std::string GetKeyName() const override { return ""; }
        std::string GetFolderName() const override { return ""; }
        std::string GetProductId() const override { return ""; }
        std::string GetProductId64() const override { return ""; }
        std::string GetMainExe() const override { return ""; }
        std::string GetMainExe64() const override { return ""; }
        int GetPlatform() const override { return 0; }
        int GetSupportedSystems() const override { return 0; }
        std::string GetProductKey() const override { return ""; }
        std::string GetDomain() const override { return ""; }
        std::string GetStatsUrl() const override { return ""; }
        std::string GetWebHost() const override { return ""; }
        std::string GetTermsUrl() const override { return ""; }
        std::string GetPrivacyUrl() const override { return ""; }
        std::string GetThankYouUrl() const override { return ""; }
        std::string GetThankYouUrl64() const override { return ""; }
        std::string GetUserInfoHost() const override { return ""; }
        std::string GetUserInfoTestHost() const override { return ""; }
    } plain;
    plain.GetButtonColors(base);
    // Entry 4 differs between the two tables, and entries 5 and 6 are pinned to a fixed colour for
    // the product only. The other nine must be equal, so a change to the base table has to keep
    // them in step.
    for (int i = 0; i < 12; ++i) {
        if (i >= 5 && i <= 6) {
            EXPECT_EQ(product[i], RGB(241, 143, 4)) << i;
        } else if (i == 4) {
            EXPECT_EQ(product[i], RGB(255, 237, 199));
            EXPECT_EQ(base[i], RGB(241, 143, 4));
        } else {
            EXPECT_EQ(product[i], base[i]) << i;
        }
    }
}

// The disabled install button must not look active: its text, outline and fill are
// greys (no hue), the fill light, and the text clearly darker than the fill.
TEST_F(ConfigTest, TheDisabledInstallButtonIsGrey) {
    COLORREF colours[12];
    GetProductConfig()->GetButtonColors(colours);
    auto grey = [](COLORREF c) {
        return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
    };
    // These are the last entries of the table's three groups of four: text, border and fill.
    const COLORREF text = colours[3], border = colours[7], fill = colours[11];
    EXPECT_TRUE(grey(text));
    EXPECT_TRUE(grey(border));
    EXPECT_TRUE(grey(fill));
    EXPECT_GE(GetRValue(fill), 230);
    // One channel is enough because the greys have three equal ones. The values promote to int, so
    // a text lighter than the fill gives a negative difference and fails. With a fill of 230 the
    // text may be at most 160.
    EXPECT_GE(GetRValue(fill) - GetRValue(text), 70);
    EXPECT_LT(GetRValue(border), GetRValue(fill));
}
