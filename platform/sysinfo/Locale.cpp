// Language ids and locale names from the POSIX locale environment. Windows keeps one
// system language; here the first non-empty of LC_ALL, LC_MESSAGES and LANG plays that
// part for the system, the user and the user interface alike.
#include "platform/base/WidePath.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr LANGID kEnglishUs = 0x0409;

struct LocaleName {
    const char* name;  // language_TERRITORY as in POSIX locale names
    LANGID id;
};

// Exact locale names first; a name that is not listed falls back to its language's
// first row.
const LocaleName kLocales[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809}, {"zh_CN", 0x0804},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404}, {"cs_CZ", 0x0405},
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_AR", 0x2C0A}, {"es_CO", 0x240A}, {"es_CL", 0x340A},
    {"es_PE", 0x280A}, {"es_VE", 0x200A}, {"es_US", 0x540A}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C},
    {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"hu_HU", 0x040E}, {"it_IT", 0x0410},
    {"it_CH", 0x0810}, {"ja_JP", 0x0411}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nb_NO", 0x0414},
    {"no_NO", 0x0414}, {"nn_NO", 0x0814}, {"pl_PL", 0x0415}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"ru_RU", 0x0419}, {"ru_UA", 0x0819}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D}, {"ca_ES", 0x0403},
    {"ca_AD", 0x0403}, {"ko_KR", 0x0412}, {"ar_SA", 0x0401}, {"ar_EG", 0x0C01}, {"bg_BG", 0x0402},
    {"da_DK", 0x0406}, {"el_GR", 0x0408}, {"fi_FI", 0x040B}, {"he_IL", 0x040D}, {"is_IS", 0x040F},
    {"ro_RO", 0x0418}, {"hr_HR", 0x041A}, {"sk_SK", 0x041B}, {"sq_AL", 0x041C}, {"th_TH", 0x041E},
    {"tr_TR", 0x041F}, {"id_ID", 0x0421}, {"uk_UA", 0x0422}, {"be_BY", 0x0423}, {"sl_SI", 0x0424},
    {"et_EE", 0x0425}, {"lv_LV", 0x0426}, {"lt_LT", 0x0427}, {"fa_IR", 0x0429}, {"vi_VN", 0x042A},
    {"eu_ES", 0x042D}, {"ms_MY", 0x043E}, {"hi_IN", 0x0439}, {"gl_ES", 0x0456}, {"sr_RS", 0x241A},
};

struct LanguageName {
    WORD primary;
    const char* iso639;
    const char* english;
};

const LanguageName kLanguages[] = {
    {0x01, "ar", "Arabic"},     {0x02, "bg", "Bulgarian"}, {0x03, "ca", "Catalan"},
    {0x04, "zh", "Chinese"},    {0x05, "cs", "Czech"},     {0x06, "da", "Danish"},
    {0x07, "de", "German"},     {0x08, "el", "Greek"},     {0x09, "en", "English"},
    {0x0A, "es", "Spanish"},    {0x0B, "fi", "Finnish"},   {0x0C, "fr", "French"},
    {0x0D, "he", "Hebrew"},     {0x0E, "hu", "Hungarian"}, {0x0F, "is", "Icelandic"},
    {0x10, "it", "Italian"},    {0x11, "ja", "Japanese"},  {0x12, "ko", "Korean"},
    {0x13, "nl", "Dutch"},      {0x14, "nb", "Norwegian"}, {0x15, "pl", "Polish"},
    {0x16, "pt", "Portuguese"}, {0x18, "ro", "Romanian"},  {0x19, "ru", "Russian"},
    {0x1A, "hr", "Croatian"},   {0x1B, "sk", "Slovak"},    {0x1C, "sq", "Albanian"},
    {0x1D, "sv", "Swedish"},    {0x1E, "th", "Thai"},      {0x1F, "tr", "Turkish"},
    {0x21, "id", "Indonesian"}, {0x22, "uk", "Ukrainian"}, {0x23, "be", "Belarusian"},
    {0x24, "sl", "Slovenian"},  {0x25, "et", "Estonian"},  {0x26, "lv", "Latvian"},
    {0x27, "lt", "Lithuanian"}, {0x29, "fa", "Persian"},   {0x2A, "vi", "Vietnamese"},
    {0x2D, "eu", "Basque"},     {0x39, "hi", "Hindi"},     {0x3E, "ms", "Malay"},
    {0x56, "gl", "Galician"},
};

std::string LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return value;
    }
    return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"; "C", "POSIX" and unknown names -> English (US).
LANGID LangIdFromLocale(const std::string& locale) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return kEnglishUs;
    for (const LocaleName& row : kLocales) {
        if (name == row.name) return row.id;
    }
    std::string language = name.substr(0, name.find('_'));
    for (const LocaleName& row : kLocales) {
        if (std::strncmp(row.name, language.c_str(), language.size()) == 0 &&
            row.name[language.size()] == '_') {
            return row.id;
        }
    }
    return kEnglishUs;
}

const LanguageName* FindLanguage(LANGID id) {
    for (const LanguageName& row : kLanguages) {
        if (row.primary == PRIMARYLANGID(id)) return &row;
    }
    return nullptr;
}

// The territory of the first locale name listed for exactly this id.
std::string CountryOf(LANGID id) {
    for (const LocaleName& row : kLocales) {
        if (row.id == id) return std::string(row.name).substr(3);
    }
    return {};
}

bool LocaleText(LCID locale, DWORD type, std::string& text) {
    LANGID id = static_cast<LANGID>(locale & 0xFFFF);
    if (locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT || locale == 0) {
        id = GetSystemDefaultLangID();
    }
    const LanguageName* language = FindLanguage(id);
    if (language == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    switch (type & 0xFFFF) {
        case LOCALE_SENGLANGUAGE:
            text = language->english;
            return true;
        case LOCALE_SISO639LANGNAME:
            text = language->iso639;
            return true;
        case LOCALE_SISO3166CTRYNAME:
            text = CountryOf(id);
            if (!text.empty()) return true;
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return false;
    }
}

// The counting rules of the real calls: size 0 asks for the length with its
// terminator; a buffer that is too small gets nothing.
template <typename Char>
int CopyOut(const std::basic_string<Char>& text, Char* out, int size) {
    int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) return needed;
    if (out == nullptr || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}

}  // namespace

LANGID GetSystemDefaultLangID() { return LangIdFromLocale(LocaleFromEnvironment()); }

LANGID GetUserDefaultLangID() { return GetSystemDefaultLangID(); }

LANGID GetSystemDefaultUILanguage() { return GetSystemDefaultLangID(); }

int GetLocaleInfoA(LCID locale, DWORD type, LPSTR out, int size) {
    std::string text;
    if (size < 0 || !LocaleText(locale, type, text)) return 0;
    return CopyOut(text, out, size);
}

int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR out, int size) {
    std::string text;
    if (size < 0 || !LocaleText(locale, type, text)) return 0;
    return CopyOut(platform::FromUtf8(text), out, size);
}
