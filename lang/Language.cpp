/*
 * Selects a string table by language identifier and hands out its texts with the product name
 * filled in. SelectLanguage lays the chosen table over the English one, and GetLangString then
 * looks up a key, replaces the placeholder and keeps the finished text in a cache. All of this
 * lives in one shared state behind a mutex. Until the first selection each key gives the "UnKnow"
 * text.
 */
#include "lang/Language.h"

#include "app/DebugSettings.h"
#include "app/ILog.h"
#include "lang/StringTable.h"
#include "platform/win32.h"

#include <array>
#include <list>
#include <map>
#include <mutex>

namespace {

constexpr wchar_t kPlaceholder[] = L"__PRODUCT_NAME__";
constexpr wchar_t kUnknownKey[] = L"UnKnow";

// `primary` is compared with the low ten bits of a language identifier, so one row serves all
// regions of a language. `logFormat` must take exactly one int, the full identifier.
struct LanguageRow {
    unsigned primary;
    const LangTable* table;
    const char* logFormat;
};

// Chinese (0x04) is chosen by its sub-language and is not in this list.
const LanguageRow kLanguageRows[] = {
    {0x03, &kSpanishTable, "Language is CATALA(XiBanYa), id = %d"},
    {0x05, &kCzechTable, "Language is CZ(JieKe), id = %d"},
    {0x07, &kGermanTable, "Language is DE(DeGuo), id = %d"},
    {0x0A, &kSpanishTable, "Language is SPANISH(XiBanYa), id = %d"},
    {0x0C, &kFrenchTable, "Language is FR(FaGuo), id = %d"},
    {0x0E, &kHungarianTable, "Language is HU(XiongYaLi), id = %d"},
    {0x10, &kItalianTable, "Language is IT(YiDaLi), id = %d"},
    {0x11, &kJapaneseTable, "Language is JP(RiBen), id = %d"},
    {0x13, &kDutchTable, "Language is NL(HeLan), id = %d"},
    {0x14, &kNorwegianTable, "Language is NO(NuoWei), id = %d"},
    {0x15, &kPolishTable, "Language is PL(BoLan), id = %d"},
    {0x16, &kPortugueseTable, "Language is PT(PuTaoYa), id = %d"},
    {0x19, &kRussianTable, "Language is RU(ErLuoSi), id = %d"},
    {0x1D, &kSwedishTable, "Language is SVE(RuiDian), id = %d"},
};

struct LanguageState {
    std::mutex lock;
    std::wstring productName = L"Demo";
    const LangTable* selected = nullptr;
    std::array<const wchar_t*, kLangKeyCount> current{};
    // A caller on one thread may still be reading a text while another thread asks for
    // the same key, so no finished text is ever replaced or freed: each key keeps every
    // distinct text produced for it (one per product name and language, so a handful
    // at most), and list nodes never move.
    std::map<unsigned, std::list<std::wstring>> cache;
};

// Allocated once and never deleted, so pointers handed out by GetLangString stay valid even while
// static objects are being destroyed at exit.
LanguageState& State() {
    static LanguageState* state = new LanguageState();
    return *state;
}

const LangTable* ChooseTable(unsigned id, const char** logFormat) {
    // The low ten bits are the language and the bits above them the region. For example, 0x0804
    // splits into 0x04 and 2, which selects Simplified Chinese, while 0x0404 splits into 0x04 and
    // 1 and selects Traditional.
    unsigned primary = id & 0x3FF;
    if (primary == 0x04) {
        if ((id >> 10) == 2) {
            *logFormat = "Language is CHS(JianTi), id = %d";
            return &kChineseSimplifiedTable;
        }
        *logFormat = "Language is ZH(FanTi), id = %d";
        return &kChineseTraditionalTable;
    }
    for (const LanguageRow& row : kLanguageRows) {
        if (row.primary == primary) {
            *logFormat = row.logFormat;
            return row.table;
        }
    }
    *logFormat = "Language is EN, id = %d";
    // A language without a row ends up with English, so the result is never null and the log
    // format is always set.
    return &kEnglishTable;
}

void Overlay(std::array<const wchar_t*, kLangKeyCount>& map, const LangTable& table) {
    for (size_t i = 0; i < table.count; ++i) {
        // The bound check keeps a table entry with too large a key from writing past the array.
        // Keys that the table lacks keep what an earlier overlay put there.
        if (table.entries[i].key < kLangKeyCount) map[table.entries[i].key] = table.entries[i].text;
    }
}

std::wstring ReplaceProductName(std::wstring text, const std::wstring& name) {
    const size_t length = sizeof(kPlaceholder) / sizeof(kPlaceholder[0]) - 1;
    // The search resumes behind the inserted name, so a product name that itself contains the
    // placeholder can't make the loop run forever.
    for (size_t at = text.find(kPlaceholder); at != std::wstring::npos;
         at = text.find(kPlaceholder, at + name.size())) {
        text.replace(at, length, name);
    }
    return text;
}

}  // namespace

int SelectLanguage(const wchar_t* productName, unsigned languageId) {
    unsigned id = languageId;
    if ((id & 0xFFFF) == 0) id = GetSystemDefaultLangID();
    // A nonzero debug setting wins over both the caller's identifier and the system's language.
    int testLanguage = ReadDebugSetting(L"setup_test_language");
    if (testLanguage != 0) id = static_cast<unsigned>(testLanguage);

    const char* logFormat = nullptr;
    const LangTable* table = ChooseTable(id, &logFormat);
    WriteLog(logFormat, static_cast<int>(id));

    LanguageState& state = State();
    // The table is chosen and logged before the lock is taken. Name and texts then change under
    // one lock, so a reader never sees a half-filled map or the new language with the old name.
    std::lock_guard<std::mutex> guard(state.lock);
    if (productName != nullptr) state.productName = productName;
    state.current.fill(nullptr);
    // English must go first: the second overlay replaces what the chosen table translates, and the
    // remaining keys stay readable in English.
    Overlay(state.current, kEnglishTable);
    Overlay(state.current, *table);
    state.selected = table;
    return 1;
}

const wchar_t* GetLangString(int key) {
    LanguageState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The range is tested before the array is indexed, which also covers negative keys.
    if (key < 0 || key >= static_cast<int>(kLangKeyCount) || state.current[key] == nullptr) {
        return kUnknownKey;
    }
    std::wstring text = ReplaceProductName(state.current[key], state.productName);
    std::list<std::wstring>& texts = state.cache[static_cast<unsigned>(key)];
    // An equal text is reused, so repeated calls return the same pointer and the cache doesn't
    // grow. Changing the name from "Demo" to another and back leaves two texts for a key, not
    // three.
    for (const std::wstring& known : texts) {
        if (known == text) return known.c_str();
    }
    texts.push_back(std::move(text));
    return texts.back().c_str();
}

// The copy is made after the lock is released, which works only because cached texts are never
// changed or freed.
std::wstring GetLangText(int key) { return GetLangString(key); }

int GetLanguageWidth(int index) {
    LanguageState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.selected == nullptr || index < 0 || index >= 5) return 0;
    return state.selected->widths[index];
}

std::string GetLanguageCode() {
    LanguageState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.selected != nullptr ? state.selected->code : "";
}

// Asks the system's default language, not the selected one, so SelectLanguage and the debug
// setting have no effect on it.
bool IsJapaneseSystem() { return PRIMARYLANGID(GetSystemDefaultLangID()) == 0x11; }

// The cache is left alone on purpose, since clearing it would invalidate pointers that callers
// still hold.
void ResetLanguageForTesting() {
    LanguageState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.productName = L"Demo";
    state.selected = nullptr;
    state.current.fill(nullptr);
}
