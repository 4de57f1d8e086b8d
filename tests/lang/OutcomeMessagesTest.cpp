// The messages that tell the user why an installation cannot go on exist in every
// language: a failed installation (before the log's path), an install folder that cannot
// be made or written, an installer that changed after its check, and an install folder
// that may not hold the installation (a drive's top folder, the Windows folder, a link)
// or is a network folder.
#include "lang/Language.h"
#include "lang/StringTable.h"
#include "tests/lang/LanguageFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const LangTable* const kTranslations[] = {
    &kChineseSimplifiedTable,
    &kChineseTraditionalTable,
    &kCzechTable,
    &kGermanTable,
    &kSpanishTable,
    &kFrenchTable,
    &kHungarianTable,
    &kItalianTable,
    &kJapaneseTable,
    &kDutchTable,
    &kNorwegianTable,
    &kPolishTable,
    &kPortugueseTable,
    &kRussianTable,
    &kSwedishTable,
};

const unsigned kOutcomeKeys[] = {95, 96, 97, 98, 99};

const wchar_t* TextOf(const LangTable& table, unsigned key) {
    for (size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].key == key) return table.entries[i].text;
    }
    return nullptr;
}

TEST(OutcomeMessagesTest, EnglishTexts) {
    EXPECT_STREQ(TextOf(kEnglishTable, 95),
                 L"The installation of __PRODUCT_NAME__ failed. Details are in the install log:");
    EXPECT_STREQ(TextOf(kEnglishTable, 96),
                 L"The installation folder cannot be created or written to. Please choose another "
                 L"folder.");
    EXPECT_STREQ(TextOf(kEnglishTable, 98),
                 L"__PRODUCT_NAME__ cannot be installed in a drive's top folder, the Windows "
                 L"folder or a linked folder. Please choose another folder.");
    EXPECT_STREQ(TextOf(kEnglishTable, 99),
                 L"__PRODUCT_NAME__ cannot be installed in a network folder. Please choose a "
                 L"folder on this computer.");
    EXPECT_STREQ(TextOf(kEnglishTable, 97),
                 L"The downloaded installer changed after it was checked, so it was not started. "
                 L"Please try again.");
}

TEST(OutcomeMessagesTest, EveryLanguageHasItsOwnText) {
    for (const LangTable* table : kTranslations) {
        for (unsigned key : kOutcomeKeys) {
            SCOPED_TRACE(testing::Message() << table->code << " key " << key);
            const wchar_t* text = TextOf(*table, key);
            ASSERT_NE(text, nullptr);
            EXPECT_STRNE(text, TextOf(kEnglishTable, key));
            // Short enough for the message box, with the log's path on a line of its own.
            EXPECT_LT(std::wstring(text).size(), 150u);
        }
        // The log's path follows the failure text.
        const std::wstring failed = TextOf(*table, 95);
        EXPECT_NE(failed.find(L"__PRODUCT_NAME__"), std::wstring::npos) << table->code;
        EXPECT_TRUE(failed.back() == L':' || failed.back() == L'\xFF1A') << table->code;
    }
}

using OutcomeMessagesLanguageTest = LanguageFixture;

TEST_F(OutcomeMessagesLanguageTest, TheSelectedLanguageShowsThem) {
    SelectLanguage(L"Clipvane", 0x0407);
    EXPECT_EQ(GetLangText(95),
              L"Die Installation von Clipvane ist fehlgeschlagen. Einzelheiten stehen im "
              L"Installationsprotokoll:");
    SelectLanguage(L"Clipvane", 0x0411);
    EXPECT_EQ(GetLangText(97), TextOf(kJapaneseTable, 97));
}

}  // namespace
