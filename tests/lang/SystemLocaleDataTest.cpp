// Locales beyond the setup's own languages are named from the system's locale data.
#include "platform/sysinfo/LocaleSource.h"
#include "platform/win32.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

using testsupport::ScopedEnv;

namespace {

// Starts each test with the three locale variables blank, so the names depend only on the LANG a
// test sets or on the id it passes.
class SystemLocaleDataTest : public ::testing::Test {
protected:
    ScopedEnv lcAll{"LC_ALL", ""};
    ScopedEnv lcMessages{"LC_MESSAGES", ""};
    ScopedEnv lang{"LANG", ""};
};

// Asks for the wide name and converts it, so the wide call is what gets tested. On failure it
// returns before the conversion, which leaves the last error as GetLocaleInfoW set it;
// UnknownIdsStillFail reads it afterwards.
std::string EnglishLanguage(LCID locale) {
    WCHAR wide[64] = {};
    if (GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, wide, 64) <= 0) return "<failed>";
    char narrow[128] = {};
    // The length -1 makes the conversion run through the terminator, so narrow ends as a proper
    // string.
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// One row serves both directions: the environment must lead to the id, and the session and the id
// must each lead to the same name.
struct LocaleCase {
    const char* environment;  // the POSIX locale of the session
    LANGID id;                // the Windows locale id it stands for
    const char* language;     // LOCALE_SENGLANGUAGE
};

// Outside the setup's interface languages, each with its Windows id.
const LocaleCase kOtherLanguages[] = {
    {"ko_KR.UTF-8", 0x0412, "Korean"},   {"tr_TR.UTF-8", 0x041F, "Turkish"},
    {"th_TH.UTF-8", 0x041E, "Thai"},     {"el_GR.UTF-8", 0x0408, "Greek"},
    {"vi_VN", 0x042A, "Vietnamese"},     {"uk_UA.UTF-8", 0x0422, "Ukrainian"},
    {"hy_AM.UTF-8", 0x042B, "Armenian"}, {"ka_GE.UTF-8", 0x0437, "Georgian"},
    {"sw_KE.UTF-8", 0x0441, "Swahili"},  {"fil_PH.UTF-8", 0x0464, "Filipino"},
    {"am_ET.UTF-8", 0x045E, "Amharic"},  {"cy_GB.UTF-8", 0x0452, "Welsh"},
    {"ar_EG.UTF-8", 0x0C01, "Arabic"},   {"he_IL.UTF-8", 0x040D, "Hebrew"},
};

// The interface languages keep the names Windows gives, whatever the system's data
// calls them ("American English", "Norwegian Bokmål").
const LocaleCase kInterfaceLanguages[] = {
    {"en_US.UTF-8", 0x0409, "English"},   {"en_GB.UTF-8", 0x0809, "English"},
    {"nb_NO.UTF-8", 0x0414, "Norwegian"}, {"nn_NO.UTF-8", 0x0814, "Norwegian"},
    {"nl_NL.UTF-8", 0x0413, "Dutch"},     {"pl_PL.UTF-8", 0x0415, "Polish"},
    {"zh_CN.UTF-8", 0x0804, "Chinese"},   {"pt_BR.UTF-8", 0x0416, "Portuguese"},
    {"ca_ES.UTF-8", 0x0403, "Catalan"},   {"de_AT@euro", 0x0C07, "German"},
};

}  // namespace

TEST_F(SystemLocaleDataTest, OtherLanguagesAreNamedFromTheSystemsData) {
    std::vector<LocaleCase> cases(std::begin(kOtherLanguages), std::end(kOtherLanguages));
    // Both lists go through the same checks, which shows that names taken from the system's data
    // don't displace the fixed names of the interface languages.
    cases.insert(cases.end(), std::begin(kInterfaceLanguages), std::end(kInterfaceLanguages));
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.environment);
        ScopedEnv session("LANG", c.environment);
        EXPECT_EQ(GetSystemDefaultLangID(), c.id);
        EXPECT_EQ(EnglishLanguage(LOCALE_USER_DEFAULT), c.language);
        EXPECT_EQ(EnglishLanguage(LOCALE_SYSTEM_DEFAULT), c.language);
        // Here the name is found from the id alone, not through the session's default locale.
        EXPECT_EQ(EnglishLanguage(c.id), c.language);
    }
}

// LANG stays blank here, so the ISO names can only come from the id passed in. "fil" shows that a
// language code may have three letters.
TEST_F(SystemLocaleDataTest, TheWindowsIdGivesItsIsoNames) {
    struct Case {
        LCID id;
        const char* language;
        const char* country;
    } cases[] = {{0x0412, "ko", "KR"},
                 {0x041F, "tr", "TR"},
                 {0x042B, "hy", "AM"},
                 {0x0464, "fil", "PH"},
                 {0x0413, "nl", "NL"}};
    for (const Case& c : cases) {
        char text[16] = {};
        // ASSERT rather than EXPECT, because text is reused: after a failed call the comparison
        // would read what an earlier call left there.
        ASSERT_GT(GetLocaleInfoA(c.id, LOCALE_SISO639LANGNAME, text, sizeof text), 0) << c.id;
        EXPECT_STREQ(text, c.language);
        ASSERT_GT(GetLocaleInfoA(c.id, LOCALE_SISO3166CTRYNAME, text, sizeof text), 0) << c.id;
        EXPECT_STREQ(text, c.country);
    }
}

// A session locale that Windows has no id for counts as English for the interface, but
// is still named as the system names it.
TEST_F(SystemLocaleDataTest, SessionLocaleWithoutAWindowsIdKeepsItsOwnName) {
    ScopedEnv session("LANG", "ast_ES.UTF-8");
    // The id alone would lead to "English", so the name in the next check has to come from the
    // session's locale string.
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
    EXPECT_EQ(EnglishLanguage(LOCALE_USER_DEFAULT), "Asturian");
    // The "@latin" modifier follows the encoding and must not end up in the language or country
    // code: the codes below are plain "sr" and "RS".
    ScopedEnv latin("LANG", "sr_RS.UTF-8@latin");
    EXPECT_EQ(EnglishLanguage(LOCALE_USER_DEFAULT), "Serbian");
    char code[16] = {};
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, code, sizeof code), 0);
    EXPECT_STREQ(code, "sr");
    ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME, code, sizeof code), 0);
    EXPECT_STREQ(code, "RS");
    // A language without a country still finds its Windows id, the same one as hy_AM.
    ScopedEnv bare("LANG", "hy");
    EXPECT_EQ(GetSystemDefaultLangID(), 0x042B);
    EXPECT_EQ(EnglishLanguage(LOCALE_USER_DEFAULT), "Armenian");
}

TEST_F(SystemLocaleDataTest, UnknownIdsStillFail) {
    for (LCID id : {0x0077u, 0x0033u, 0x7F7Fu}) {
        // Cleared in each round, so an error left by the previous id can't satisfy the check.
        SetLastError(0);
        EXPECT_EQ(EnglishLanguage(id), "<failed>") << id;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << id;
    }
}

// Tests the reader beneath the locale calls directly. A field comes back decoded as UTF-8, and a
// locale that can't be read gives an empty string instead of an error.
TEST(LocaleSourceTest, ReadsTheIdentificationOfTheSystemsLocaleSources) {
    using platform::LocaleSource;
    EXPECT_EQ(LocaleSource::IdentificationField("ko_KR", "language"), "Korean");
    // The name is the data's own, "Norwegian Bokmål", with the å as the bytes C3 A5; the locale
    // calls above report plain "Norwegian" for the same locale.
    EXPECT_EQ(LocaleSource::IdentificationField("nb_NO", "language"), "Norwegian Bokm\xC3\xA5l");
    EXPECT_EQ(LocaleSource::IdentificationField("tr_TR", "territory"), "Turkey");
    EXPECT_EQ(LocaleSource::IdentificationField("xx_YY", "language"), "");
    // The name must be a bare locale name: with a path in front, even ko_KR yields nothing.
    EXPECT_EQ(LocaleSource::IdentificationField("../locales/ko_KR", "language"), "");
    EXPECT_EQ(LocaleSource::IdentificationField("", "language"), "");
    // Each <U...> symbol becomes the UTF-8 bytes of its code point: U+00FC gives two bytes, C3 BC,
    // and U+1F600 four. A symbol without valid hex digits stays as written. The expected literal
    // is split before the "e", which would otherwise be read as another digit of the escape \xA7.
    EXPECT_EQ(LocaleSource::DecodeSymbols("<U0054><U00FC>rk<U00E7>e <U1F600> <Uxyz>"),
              "T\xC3\xBCrk\xC3\xA7"
              "e \xF0\x9F\x98\x80 <Uxyz>");
}
