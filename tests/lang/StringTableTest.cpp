/*
 * Checks the raw language tables directly, without selecting a language, so no process-wide state
 * is involved. The tests walk kTables and compare each table with the key range, with the English
 * table or with fixed wording. English serves as the reference: its entries decide which keys and
 * placeholders a translation is measured by. Norwegian is the one table allowed to have gaps.
 */
#include "lang/StringTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Pairs a table with a readable name, which appears in failure messages.
struct NamedTable {
    const char* name;
    const LangTable* table;
};

// A new language must be added here to be covered by the loops below, and the expected number of
// codes raised with it.
const NamedTable kTables[] = {
    {"English", &kEnglishTable},
    {"ChineseSimplified", &kChineseSimplifiedTable},
    {"ChineseTraditional", &kChineseTraditionalTable},
    {"Czech", &kCzechTable},
    {"German", &kGermanTable},
    {"Spanish", &kSpanishTable},
    {"French", &kFrenchTable},
    {"Hungarian", &kHungarianTable},
    {"Italian", &kItalianTable},
    {"Japanese", &kJapaneseTable},
    {"Dutch", &kDutchTable},
    {"Norwegian", &kNorwegianTable},
    {"Polish", &kPolishTable},
    {"Portuguese", &kPortugueseTable},
    {"Russian", &kRussianTable},
    {"Swedish", &kSwedishTable},
};

// Returns nullptr for a key the table lacks, which Norwegian does for nine keys; callers must
// check before making a std::wstring of it.
const wchar_t* TextOf(const LangTable& table, unsigned key) {
    for (size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].key == key) return table.entries[i].text;
    }
    return nullptr;
}

// Counts occurrences, so a placeholder that was doubled or dropped in translation shows up, not
// just one that is absent altogether.
size_t Count(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// Keys below kLangKeyCount, without duplicates and as many as kLangKeyCount, must be exactly 0 to
// kLangKeyCount - 1. The three checks together prove a table complete; one alone would not.
TEST(StringTableTest, EveryTableHoldsEachKeyOnceAndNorwegianLacksNine) {
    std::set<std::string> codes;
    for (const NamedTable& named : kTables) {
        SCOPED_TRACE(named.name);
        const LangTable& table = *named.table;
        std::set<unsigned> keys;
        for (size_t i = 0; i < table.count; ++i) {
            EXPECT_LT(table.entries[i].key, kLangKeyCount);
            // insert reports false in second when the key is already in the set.
            EXPECT_TRUE(keys.insert(table.entries[i].key).second)
                << "duplicate " << table.entries[i].key;
            EXPECT_NE(table.entries[i].text, nullptr);
        }
        EXPECT_EQ(keys.size(), named.table == &kNorwegianTable ? kLangKeyCount - 9 : kLangKeyCount);
        codes.insert(table.code);
    }
    // The set drops repeats, so 16 means that no two tables share a code.
    EXPECT_EQ(codes.size(), 16u);
}

TEST(StringTableTest, TranslationsKeepThePlaceholdersOfTheEnglishText) {
    for (const NamedTable& named : kTables) {
        for (size_t i = 0; i < kEnglishTable.count; ++i) {
            unsigned key = kEnglishTable.entries[i].key;
            const wchar_t* text = TextOf(*named.table, key);
            // Only a gap in the table is skipped here; whether the gap is allowed is the concern
            // of the completeness test above.
            if (text == nullptr) continue;
            std::wstring english = kEnglishTable.entries[i].text;
            for (const wchar_t* placeholder : {L"__PRODUCT_NAME__", L"XXX"}) {
                EXPECT_EQ(Count(text, placeholder), Count(english, placeholder))
                    << named.name << " key " << key;
            }
        }
    }
}

// The expected texts keep __PRODUCT_NAME__ and XXX as they stand, because the tables are read
// before anything is filled in.
TEST(StringTableTest, ShownEnglishTextsAreExact) {
    EXPECT_STREQ(TextOf(kEnglishTable, 0), L"Click to Install");
    EXPECT_STREQ(TextOf(kEnglishTable, 17),
                 L"Select a folder from the list below, and then click OK.");
    EXPECT_STREQ(TextOf(kEnglishTable, 36),
                 L"Oops! This version of __PRODUCT_NAME__ only works on 64-bit operating system. "
                 L"Please download and install the 32-bit version.");
    EXPECT_STREQ(TextOf(kEnglishTable, 45),
                 L"Download failed, please retry or download the offline installer from "
                 L"www.clipvane.example.");
    EXPECT_STREQ(TextOf(kEnglishTable, 46),
                 L"The Online Installer is out of date, please download the latest version at "
                 L"www.clipvane.example.");
    EXPECT_STREQ(TextOf(kEnglishTable, 53),
                 L"Installation will start automatically in XXX seconds.");
    EXPECT_STREQ(TextOf(kEnglishTable, 56), L"official");
    // The space after the last full stop is part of the text, so trimming it in the table fails
    // this check.
    EXPECT_STREQ(TextOf(kEnglishTable, 89),
                 L"To install __PRODUCT_NAME__, you need to approve and select \"Yes\" on the UAC "
                 L"(User Account Control) popup dialog. ");
    EXPECT_STREQ(
        TextOf(kEnglishTable, 90),
        L"__PRODUCT_NAME__ will access and save only for the installation files, it's safe "
        L"and secure.");
}

// Keys 45 and 46 must exist in every table, Norwegian included, because the result of TextOf goes
// straight into a std::wstring.
TEST(StringTableTest, EveryTranslationNamesTheMakersSiteInItsFailureTexts) {
    for (const NamedTable& named : kTables) {
        for (unsigned key : {45u, 46u}) {
            EXPECT_EQ(Count(TextOf(*named.table, key), L"www.clipvane.example"), 1u)
                << named.name << " key " << key;
        }
    }
}
