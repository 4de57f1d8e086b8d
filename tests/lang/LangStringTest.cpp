/*
 * Checks the texts handed out for a key after a language is selected: the product name filled in,
 * English standing in where a table has no entry, and how long a returned pointer stays readable.
 * SelectLanguage sets process-wide state (language and product name), and the later GetLangString
 * and GetLangText calls read it, so the order of calls within a test matters. The fixture resets
 * that state before each test. TextOf reads the raw tables, giving expected values that don't pass
 * through the code under test.
 */
#include "lang/Language.h"
#include "lang/StringTable.h"
#include "tests/lang/LanguageFixture.h"

#include <cwchar>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Scans the table because an entry's position need not equal its key. The text comes back raw,
// with __PRODUCT_NAME__ still in it, and nullptr means the table has no such key.
const wchar_t* TextOf(const LangTable& table, unsigned key) {
    for (size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].key == key) return table.entries[i].text;
    }
    return nullptr;
}

// The keys that some window shows (or names for a screen reader).
const std::set<unsigned> kShownKeys = {0,  1,  2,  3,  4,  6,  7,  8,  9,  11, 12, 13, 14, 17,
                                       19, 20, 22, 33, 35, 36, 45, 46, 48, 49, 53, 54, 55, 56,
                                       58, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};

}  // namespace

using LangStringTest = LanguageFixture;

TEST_F(LangStringTest, KeysOutsideTheTableReadUnKnow) {
    SelectLanguage(L"Clipvane", 0x0409);
    // The first two values lie directly outside the valid range 0 to kLangKeyCount - 1, where an
    // off-by-one error would show.
    for (int key : {-1, static_cast<int>(kLangKeyCount), 1000})
        EXPECT_STREQ(GetLangString(key), L"UnKnow") << key;
    EXPECT_STREQ(GetLangString(0), L"Click to Install");
    EXPECT_STREQ(GetLangString(92),
                 L"Are you sure to cancel the process? If so, the installation will be stopped.");
}

// A null name leaves the stored one alone, so the same call gives "Demo" on fresh state and
// "Clipvane" once that name has been stored. The first selection must therefore stay ahead of the
// second.
TEST_F(LangStringTest, ProductNameIsDemoUntilASelectionStoresOne) {
    SelectLanguage(nullptr, 0x0409);
    EXPECT_EQ(GetLangText(9), L"Start Demo");
    SelectLanguage(L"Clipvane", 0x0409);
    EXPECT_EQ(GetLangText(9), L"Start Clipvane");
    EXPECT_EQ(GetLangText(55), L"Start Clipvane when installation finishes");
    SelectLanguage(nullptr, 0x0409);
    EXPECT_EQ(GetLangText(9), L"Start Clipvane");
}

TEST_F(LangStringTest, ANameContainingThePlaceholderIsInsertedOnce) {
    SelectLanguage(L"__PRODUCT_NAME__ X", 0x0409);
    // The inserted name must not be searched again: replacing inside it would nest the name or
    // never end.
    EXPECT_EQ(GetLangText(9), L"Start __PRODUCT_NAME__ X");
    SelectLanguage(L"", 0x0409);
    EXPECT_EQ(GetLangText(91), L"Would you like to continue to install  now?");
}

TEST_F(LangStringTest, CountdownKeepsItsSecondsPlaceholder) {
    SelectLanguage(L"Clipvane", 0x0407);
    EXPECT_EQ(GetLangText(53), L"Die Installation startet automatisch in XXX Sekunden.");
}

TEST_F(LangStringTest, NorwegianLacksNineUnshownKeysAndShowsEnglishForThem) {
    // The placeholder as the product name leaves every text as the table has it.
    SelectLanguage(L"__PRODUCT_NAME__", 0x0414);
    ASSERT_EQ(kNorwegianTable.count, kLangKeyCount - 9);
    int missing = 0;
    for (unsigned key = 0; key < kLangKeyCount; ++key) {
        const wchar_t* own = TextOf(kNorwegianTable, key);
        // The same fallback as the code under test, worked out from the raw tables: the Norwegian
        // text if there is one, else the English.
        const wchar_t* expected = own != nullptr ? own : TextOf(kEnglishTable, key);
        if (own == nullptr) {
            ++missing;
            EXPECT_EQ(kShownKeys.count(key), 0u) << "a shown key is missing: " << key;
        }
        EXPECT_EQ(GetLangText(static_cast<int>(key)), expected) << key;
    }
    EXPECT_EQ(missing, 9);
    EXPECT_EQ(GetLangText(14), L"Prøv igjen");
}

TEST_F(LangStringTest, AHandedOutTextOutlivesLaterRequestsForTheSameKey) {
    SelectLanguage(L"Clipvane", 0x0409);
    const wchar_t* first = GetLangString(9);
    // Compares addresses, not contents.
    EXPECT_EQ(GetLangString(9), first);  // the same text is not stored twice
    SelectLanguage(L"Other", 0x0407);
    const wchar_t* second = GetLangString(9);
    EXPECT_STREQ(second, L"Other starten");
    EXPECT_STREQ(first, L"Start Clipvane");
    // Even the reset must leave handed-out texts in place, since callers may still hold the
    // pointers.
    ResetLanguageForTesting();
    EXPECT_STREQ(first, L"Start Clipvane");
}

TEST_F(LangStringTest, ConcurrentRequestsReturnCorrectTextsThatStayValid) {
    SelectLanguage(L"Clipvane", 0x0419);
    const std::vector<int> keys = {9, 33, 36, 55, 89, 90, 91, 0, 53};
    std::vector<std::wstring> expected;
    // The expected texts are copied on one thread before the others start, so they don't depend on
    // the concurrent calls.
    for (int key : keys) expected.push_back(GetLangText(key));
    ASSERT_EQ(expected[0], L"Запустить Clipvane");

    std::vector<std::thread> threads;
    // One counter per thread, so no two threads write the same element and no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the rest may be captured by
        // reference because the threads are joined before those objects go away.
        threads.emplace_back([&, t] {
            std::vector<const wchar_t*> held;
            for (int round = 0; round < 500; ++round) {
                for (size_t i = 0; i < keys.size(); ++i) {
                    // Each thread starts at a different key, so different keys are requested at
                    // the same time.
                    const wchar_t* text = GetLangString(keys[(i + t) % keys.size()]);
                    if (expected[(i + t) % keys.size()] != text) ++failures[t];
                    held.push_back(text);
                }
            }
            // Every pointer taken above still reads its text after the other threads'
            // requests for the same keys.
            for (size_t n = 0; n < held.size(); ++n) {
                // Rebuilds the key index from the position in held. With 9 keys and t = 2, n = 10
                // is round 1, i = 1, which gives index (1 + 2) % 9 = 3, key 55.
                if (expected[(n % keys.size() + t) % keys.size()] != held[n]) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}
