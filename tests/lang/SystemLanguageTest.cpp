/*
 * Checks the Win32 locale calls where the session language comes from the POSIX variables LC_ALL,
 * LC_MESSAGES and LANG. A test sets a variable, then asks for the language id or for a locale's
 * names. Ids given outright are looked up without regard to the session, while the two default
 * locales follow it. The variables belong to the whole process, so each test starts from the blank
 * values its fixture sets.
 */
#include "lang/Language.h"
#include "platform/win32.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::ScopedEnv;

namespace {

// The blank values keep the locale of the machine running the tests out of the results. LC_ALL and
// LC_MESSAGES matter most, since either would outrank the LANG that the tests set.
class SystemLanguageTest : public ::testing::Test {
protected:
    ScopedEnv lcAll{"LC_ALL", ""};
    ScopedEnv lcMessages{"LC_MESSAGES", ""};
    ScopedEnv lang{"LANG", ""};
};

std::string LocaleText(LCID locale, DWORD type) {
    char text[64] = {};
    // A return value of 0 means failure; the marker keeps that apart from a name that is merely
    // empty.
    return GetLocaleInfoA(locale, type, text, sizeof(text)) > 0 ? text : "<failed>";
}

}  // namespace

// The low 10 bits of an id are the language and the bits above them the variant: 0x0C07 is German
// (7) with variant 3, Austria. Encoding and modifier don't matter. An unknown country falls back
// to the language's default (fr_XX gives 0x040C), and an unknown language to US English.
TEST_F(SystemLanguageTest, LocaleNamesMapToLanguageIds) {
    struct Case {
        const char* locale;
        LANGID id;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_AT@euro", 0x0C07},  {"zh_CN.UTF-8", 0x0804},
        {"zh_TW.UTF-8", 0x0404}, {"zh_HK.UTF-8", 0x0C04}, {"zh_SG", 0x1004},
        {"ca_ES.UTF-8", 0x0403}, {"ko_KR.UTF-8", 0x0412}, {"pt_BR.UTF-8", 0x0416},
        {"pt_PT", 0x0816},       {"nb_NO.UTF-8", 0x0414}, {"no_NO", 0x0414},
        {"ja_JP.UTF-8", 0x0411}, {"ru_RU.UTF-8", 0x0419}, {"sv_SE.UTF-8", 0x041D},
        {"es_ES.UTF-8", 0x0C0A}, {"es_MX.UTF-8", 0x080A}, {"fr_FR.UTF-8", 0x040C},
        {"hu_HU.UTF-8", 0x040E}, {"it_IT.UTF-8", 0x0410}, {"nl_NL.UTF-8", 0x0413},
        {"pl_PL.UTF-8", 0x0415}, {"cs_CZ.UTF-8", 0x0405}, {"en_GB.UTF-8", 0x0809},
        {"fr_XX.UTF-8", 0x040C}, {"de", 0x0407},          {"C", 0x0409},
        {"C.UTF-8", 0x0409},     {"POSIX", 0x0409},       {"", 0x0409},
        {"xx_YY.UTF-8", 0x0409},
    };
    for (const Case& c : cases) {
        ScopedEnv language("LANG", c.locale);
        EXPECT_EQ(GetSystemDefaultLangID(), c.id) << c.locale;
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.locale;
        EXPECT_EQ(GetSystemDefaultUILanguage(), c.id) << c.locale;
    }
}

// Each step adds a variable that outranks those already set, so the order of the steps matters:
// starting with LC_ALL would hide the other two.
TEST_F(SystemLanguageTest, FirstNonEmptyOfLcAllLcMessagesAndLangWins) {
    ScopedEnv language("LANG", "de_DE.UTF-8");
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
    ScopedEnv messages("LC_MESSAGES", "fr_FR.UTF-8");
    EXPECT_EQ(GetSystemDefaultLangID(), 0x040C);
    ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
    EXPECT_TRUE(IsJapaneseSystem());
}

TEST_F(SystemLanguageTest, LocaleInfoGivesEnglishAndIsoNames) {
    ScopedEnv language("LANG", "zh_TW.UTF-8");
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE), "Chinese");
    EXPECT_EQ(LocaleText(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO639LANGNAME), "zh");
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), "TW");
    // From here on the ids are explicit, so the names must not follow the zh_TW session.
    EXPECT_EQ(LocaleText(0x0407, LOCALE_SENGLANGUAGE), "German");
    EXPECT_EQ(LocaleText(0x0403, LOCALE_SENGLANGUAGE), "Catalan");
    EXPECT_EQ(LocaleText(0x0412, LOCALE_SENGLANGUAGE), "Korean");
    EXPECT_EQ(LocaleText(0x0416, LOCALE_SISO3166CTRYNAME), "BR");

    WCHAR wide[32] = {};
    // The result counts characters including the terminator: 7 for "Russian" plus 1.
    EXPECT_EQ(GetLocaleInfoW(0x0419, LOCALE_SENGLANGUAGE, wide, 32), 8);
    EXPECT_EQ(std::wstring(wide), L"Russian");
}

TEST_F(SystemLanguageTest, LocaleInfoFollowsTheBufferRules) {
    ScopedEnv language("LANG", "de_DE.UTF-8");
    // With size 0 the call only reports the room needed: 6 letters of "German" plus the
    // terminator.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, nullptr, 0), 7);
    // Six characters hold the letters but not the terminator, one short of enough.
    char small[6] = {'x'};
    // Clears the error, so the code read below can only come from the failing call.
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, small, sizeof(small)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    char text[16];
    // This buffer is large enough, so the type alone causes the failure; in the next call it is
    // the locale id. The two have different error codes.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, text, sizeof(text)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoA(0x0077, LOCALE_SENGLANGUAGE, text, sizeof(text)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
