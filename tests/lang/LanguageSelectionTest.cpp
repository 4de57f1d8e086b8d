/*
 * Checks which language SelectLanguage settles on and what follows from it: the text table, the
 * three-letter code, the five widths and the log line. The id comes from the argument, from the
 * locale variables when the argument's low 16 bits are zero, or from the debug settings file,
 * which overrides both. Each test sets those sources first, then selects, then reads the result
 * through the getters and the log. The choice is process-wide and each selection replaces the
 * last, so results must be read before the next one.
 */
#include "lang/Language.h"
#include "lang/StringTable.h"
#include "tests/lang/LanguageFixture.h"

#include <array>
#include <string>

namespace {

// Returns the raw table text, or nullptr for a missing key. Comparing it with GetLangText works
// only for texts without the product name placeholder.
const wchar_t* TextOf(const LangTable& table, unsigned key) {
    for (size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].key == key) return table.entries[i].text;
    }
    return nullptr;
}

// Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// One language id and everything its selection must produce. The widths stand in the order of
// GetLanguageWidth's indexes 0 to 4.
struct SelectionCase {
    unsigned id;
    const char* code;
    const LangTable* table;
    const char* logLine;
    std::array<int, 5> widths;
};

// The log shows the id that was asked for, in decimal, even where the language falls back: 0x0412
// has no table here, so it gets the English one but logs 1042. Regional variants mostly share a
// row's results, as 0x0407 and 0x0807 do. Chinese is split by variant: 0x0804 is Simplified and
// the other four are Traditional, 0x1004 among them. Catalan and Spanish share everything but the
// log label.
const SelectionCase kSelectionCases[] = {
    {0x0409, "ENU", &kEnglishTable, "Language is EN, id = 1033", {75, 165, 55, 320, 240}},
    {0x0809, "ENU", &kEnglishTable, "Language is EN, id = 2057", {75, 165, 55, 320, 240}},
    {0x0412, "ENU", &kEnglishTable, "Language is EN, id = 1042", {75, 165, 55, 320, 240}},
    {0x0804,
     "CHS",
     &kChineseSimplifiedTable,
     "Language is CHS(JianTi), id = 2052",
     {52, 95, 52, 170, 180}},
    {0x0404,
     "CHT",
     &kChineseTraditionalTable,
     "Language is ZH(FanTi), id = 1028",
     {52, 95, 52, 170, 180}},
    {0x0C04,
     "CHT",
     &kChineseTraditionalTable,
     "Language is ZH(FanTi), id = 3076",
     {52, 95, 52, 170, 180}},
    {0x1004,
     "CHT",
     &kChineseTraditionalTable,
     "Language is ZH(FanTi), id = 4100",
     {52, 95, 52, 170, 180}},
    {0x1404,
     "CHT",
     &kChineseTraditionalTable,
     "Language is ZH(FanTi), id = 5124",
     {52, 95, 52, 170, 180}},
    {0x0405, "CSY", &kCzechTable, "Language is CZ(JieKe), id = 1029", {90, 270, 90, 360, 300}},
    {0x0407, "GER", &kGermanTable, "Language is DE(DeGuo), id = 1031", {105, 190, 105, 450, 180}},
    {0x0807, "GER", &kGermanTable, "Language is DE(DeGuo), id = 2055", {105, 190, 105, 450, 180}},
    {0x0403,
     "ESP",
     &kSpanishTable,
     "Language is CATALA(XiBanYa), id = 1027",
     {80, 280, 80, 460, 180}},
    {0x0C0A,
     "ESP",
     &kSpanishTable,
     "Language is SPANISH(XiBanYa), id = 3082",
     {80, 280, 80, 460, 180}},
    {0x040C, "FRA", &kFrenchTable, "Language is FR(FaGuo), id = 1036", {85, 220, 90, 420, 300}},
    {0x040E,
     "HUN",
     &kHungarianTable,
     "Language is HU(XiongYaLi), id = 1038",
     {100, 220, 110, 410, 180}},
    {0x0410, "ITA", &kItalianTable, "Language is IT(YiDaLi), id = 1040", {90, 270, 105, 480, 180}},
    {0x0411, "JPN", &kJapaneseTable, "Language is JP(RiBen), id = 1041", {52, 165, 52, 295, 320}},
    {0x0413, "NLD", &kDutchTable, "Language is NL(HeLan), id = 1043", {103, 260, 103, 360, 180}},
    {0x0414, "NOR", &kNorwegianTable, "Language is NO(NuoWei), id = 1044", {65, 130, 75, 360, 200}},
    {0x0814, "NOR", &kNorwegianTable, "Language is NO(NuoWei), id = 2068", {65, 130, 75, 360, 200}},
    {0x0415, "POL", &kPolishTable, "Language is PL(BoLan), id = 1045", {85, 260, 72, 300, 180}},
    {0x0416,
     "BRA",
     &kPortugueseTable,
     "Language is PT(PuTaoYa), id = 1046",
     {75, 230, 85, 470, 180}},
    {0x0816,
     "BRA",
     &kPortugueseTable,
     "Language is PT(PuTaoYa), id = 2070",
     {75, 230, 85, 470, 180}},
    {0x0419, "RUS", &kRussianTable, "Language is RU(ErLuoSi), id = 1049", {88, 360, 143, 400, 180}},
    {0x041D, "SVE", &kSwedishTable, "Language is SVE(RuiDian), id = 1053", {93, 160, 70, 320, 180}},
};

}  // namespace

using LanguageSelectionTest = LanguageFixture;

TEST_F(LanguageSelectionTest, EachLanguageIdSelectsItsTableCodeWidthsAndLogLine) {
    for (const SelectionCase& c : kSelectionCases) {
        SCOPED_TRACE(c.logLine);
        // A log file of its own for each case, such as 1033.log, so that the counts below see the
        // lines of one selection only.
        std::string path = home / (std::to_string(c.id) + ".log");
        GetLog()->Init(std::filesystem::path(path).wstring());
        EXPECT_EQ(SelectLanguage(L"Clipvane", c.id), 1);
        EXPECT_EQ(GetLanguageCode(), c.code);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(GetLanguageWidth(i), c.widths[i]) << "index " << i;
        // Keys 1 and 58 hold no product name placeholder, so the selected text must equal the raw
        // table text.
        EXPECT_EQ(GetLangText(1), TextOf(*c.table, 1));
        EXPECT_EQ(GetLangText(58), TextOf(*c.table, 58));
        std::string log = testsupport::ReadFile(path);
        // The leading colon and the line break pin the whole message, so a longer id or added text
        // would not match. The next count then rules out a second language line with different
        // wording.
        EXPECT_EQ(Count(log, std::string(":") + c.logLine + "\n"), 1u) << log;
        EXPECT_EQ(Count(log, "Language is"), 1u) << log;
    }
}

TEST_F(LanguageSelectionTest, WidthsAreZeroOutsideTheFiveIndexesAndBeforeSelection) {
    // These two reads must come before the first selection; they rely on the fixture's reset
    // having cleared the widths and the code.
    EXPECT_EQ(GetLanguageWidth(0), 0);
    EXPECT_EQ(GetLanguageCode(), "");
    SelectLanguage(L"Clipvane", 0x0409);
    // -1 and 5 are the neighbours of the valid range 0 to 4; index 4 is read last to show that the
    // range does reach that far.
    EXPECT_EQ(GetLanguageWidth(-1), 0);
    EXPECT_EQ(GetLanguageWidth(5), 0);
    EXPECT_EQ(GetLanguageWidth(4), 240);
}

// The cases cover a plain locale, Catalan with its own log label, LC_ALL winning over LANG (zh_TW
// over de_DE gives CHT), the "C" locale as English, and a language without a table, which shows
// English but logs its own id.
TEST_F(LanguageSelectionTest, ZeroIdTakesTheSystemLanguageFromTheLocale) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* code;
        const char* logLine;
    } cases[] = {
        {"", "de_DE.UTF-8", "GER", ":Language is DE(DeGuo), id = 1031\n"},
        {"", "ca_ES.UTF-8", "ESP", ":Language is CATALA(XiBanYa), id = 1027\n"},
        {"zh_TW.UTF-8", "de_DE.UTF-8", "CHT", ":Language is ZH(FanTi), id = 1028\n"},
        {"", "C", "ENU", ":Language is EN, id = 1033\n"},
        {"", "ko_KR.UTF-8", "ENU", ":Language is EN, id = 1042\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // Both variables are set inside the loop, so each case selects under its own pair and
        // nothing carries over from the previous row.
        testsupport::ScopedEnv all("LC_ALL", c.lcAll);
        testsupport::ScopedEnv language("LANG", c.lang);
        GetLog()->Init(std::filesystem::path(logPath).wstring());
        SelectLanguage(L"Clipvane", 0);
        EXPECT_EQ(GetLanguageCode(), c.code);
        EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
    }
    // Only the low 16 bits decide whether an id was given.
    testsupport::ScopedEnv language("LANG", "ru_RU.UTF-8");
    // 0x10000 is not zero as a whole, but its low 16 bits are, so LANG decides and gives Russian.
    SelectLanguage(L"Clipvane", 0x10000);
    EXPECT_EQ(GetLanguageCode(), "RUS");
}

// The settings value is a decimal id: 1041 is 0x0411, Japanese. The override reaches the texts,
// code and log, while IsJapaneseSystem goes on answering from the locale, so the two can disagree.
TEST_F(LanguageSelectionTest, TestLanguageFromDebugSettingsOverridesButNotTheJapaneseSystemCheck) {
    testsupport::ScopedEnv language("LANG", "de_DE.UTF-8");
    WriteDebugSettings("[root]\r\nsetup_test_language=1041\r\n");
    SelectLanguage(L"Clipvane", 0);
    EXPECT_EQ(GetLanguageCode(), "JPN");
    EXPECT_EQ(GetLangText(9), L"Clipvane を起動");
    EXPECT_NE(Log().find(":Language is JP(RiBen), id = 1041\n"), std::string::npos) << Log();
    EXPECT_FALSE(IsJapaneseSystem());

    // A given id is overridden as well.
    SelectLanguage(L"Clipvane", 0x0407);
    EXPECT_EQ(GetLanguageCode(), "JPN");

    testsupport::ScopedEnv japanese("LANG", "ja_JP.UTF-8");
    // The settings file is unchanged; only LANG differs from the check above, which shows that the
    // locale alone turns the answer.
    EXPECT_TRUE(IsJapaneseSystem());
}

// Two ways in which the file gives no override: the value 0 counts as not set, and the key is read
// only from the [root] section. Both leave sv_SE from LANG in force.
TEST_F(LanguageSelectionTest, ZeroTestLanguageOrAnotherSectionLeavesTheSystemLanguage) {
    testsupport::ScopedEnv language("LANG", "sv_SE.UTF-8");
    for (const char* body :
         {"[root]\nsetup_test_language=0\n", "[other]\nsetup_test_language=1041\n"}) {
        WriteDebugSettings(body);
        SelectLanguage(L"Clipvane", 0);
        EXPECT_EQ(GetLanguageCode(), "SVE") << body;
    }
}

// Catalan has no table of its own. Its id differs from Spanish only in the log line, so these
// literal texts confirm the Spanish table.
TEST_F(LanguageSelectionTest, CatalanReadsSpanishTexts) {
    SelectLanguage(L"Clipvane", 0x0403);
    EXPECT_EQ(GetLangText(9), L"Iniciar Clipvane");
    EXPECT_EQ(GetLangText(19), L"Sí");
}
