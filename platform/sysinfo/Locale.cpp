// Language ids and locale names from the POSIX locale environment. Windows keeps one
// system language; here the first non-empty of LC_ALL, LC_MESSAGES and LANG plays that
// part for the system, the user and the user interface alike. Locale ids are the
// Windows ones; what a locale is called comes from the system's own locale data
// wherever the system has that locale.
#include "platform/base/WidePath.h"
#include "platform/sysinfo/LocaleSource.h"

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
    {"en_US", 0x0409},  {"en_GB", 0x0809},  {"en_AU", 0x0C09},  {"en_CA", 0x1009},
    {"en_NZ", 0x1409},  {"en_IE", 0x1809},  {"en_ZA", 0x1C09},  {"en_IN", 0x4009},
    {"en_SG", 0x4809},  {"zh_CN", 0x0804},  {"zh_TW", 0x0404},  {"zh_HK", 0x0C04},
    {"zh_SG", 0x1004},  {"zh_MO", 0x1404},  {"cs_CZ", 0x0405},  {"de_DE", 0x0407},
    {"de_CH", 0x0807},  {"de_AT", 0x0C07},  {"de_LU", 0x1007},  {"de_LI", 0x1407},
    {"es_ES", 0x0C0A},  {"es_MX", 0x080A},  {"es_AR", 0x2C0A},  {"es_CO", 0x240A},
    {"es_CL", 0x340A},  {"es_PE", 0x280A},  {"es_VE", 0x200A},  {"es_US", 0x540A},
    {"fr_FR", 0x040C},  {"fr_BE", 0x080C},  {"fr_CA", 0x0C0C},  {"fr_CH", 0x100C},
    {"fr_LU", 0x140C},  {"hu_HU", 0x040E},  {"it_IT", 0x0410},  {"it_CH", 0x0810},
    {"ja_JP", 0x0411},  {"nl_NL", 0x0413},  {"nl_BE", 0x0813},  {"nb_NO", 0x0414},
    {"no_NO", 0x0414},  {"nn_NO", 0x0814},  {"pl_PL", 0x0415},  {"pt_BR", 0x0416},
    {"pt_PT", 0x0816},  {"ru_RU", 0x0419},  {"ru_UA", 0x0819},  {"sv_SE", 0x041D},
    {"sv_FI", 0x081D},  {"ca_ES", 0x0403},  {"ca_AD", 0x0403},  {"ko_KR", 0x0412},
    {"ar_SA", 0x0401},  {"ar_EG", 0x0C01},  {"bg_BG", 0x0402},  {"da_DK", 0x0406},
    {"el_GR", 0x0408},  {"fi_FI", 0x040B},  {"he_IL", 0x040D},  {"is_IS", 0x040F},
    {"ro_RO", 0x0418},  {"hr_HR", 0x041A},  {"sk_SK", 0x041B},  {"sq_AL", 0x041C},
    {"th_TH", 0x041E},  {"tr_TR", 0x041F},  {"id_ID", 0x0421},  {"uk_UA", 0x0422},
    {"be_BY", 0x0423},  {"sl_SI", 0x0424},  {"et_EE", 0x0425},  {"lv_LV", 0x0426},
    {"lt_LT", 0x0427},  {"fa_IR", 0x0429},  {"vi_VN", 0x042A},  {"eu_ES", 0x042D},
    {"ms_MY", 0x043E},  {"hi_IN", 0x0439},  {"gl_ES", 0x0456},  {"sr_RS", 0x241A},
    {"ar_IQ", 0x0801},  {"ar_LY", 0x1001},  {"ar_DZ", 0x1401},  {"ar_MA", 0x1801},
    {"ar_TN", 0x1C01},  {"ar_OM", 0x2001},  {"ar_YE", 0x2401},  {"ar_SY", 0x2801},
    {"ar_JO", 0x2C01},  {"ar_LB", 0x3001},  {"ar_KW", 0x3401},  {"ar_AE", 0x3801},
    {"ar_BH", 0x3C01},  {"ar_QA", 0x4001},  {"en_JM", 0x2009},  {"en_BZ", 0x2809},
    {"en_TT", 0x2C09},  {"en_ZW", 0x3009},  {"en_PH", 0x3409},  {"en_HK", 0x3C09},
    {"en_MY", 0x4409},  {"es_GT", 0x100A},  {"es_CR", 0x140A},  {"es_PA", 0x180A},
    {"es_DO", 0x1C0A},  {"es_EC", 0x300A},  {"es_UY", 0x380A},  {"es_PY", 0x3C0A},
    {"es_BO", 0x400A},  {"es_SV", 0x440A},  {"es_HN", 0x480A},  {"es_NI", 0x4C0A},
    {"es_PR", 0x500A},  {"es_CU", 0x5C0A},  {"fr_MC", 0x180C},  {"rm_CH", 0x0417},
    {"ro_MD", 0x0818},  {"hr_BA", 0x101A},  {"bs_BA", 0x141A},  {"sr_ME", 0x2C1A},
    {"se_NO", 0x043B},  {"se_SE", 0x083B},  {"se_FI", 0x0C3B},  {"ur_PK", 0x0420},
    {"ur_IN", 0x0820},  {"tg_TJ", 0x0428},  {"hy_AM", 0x042B},  {"az_AZ", 0x042C},
    {"hsb_DE", 0x042E}, {"dsb_DE", 0x082E}, {"mk_MK", 0x042F},  {"st_ZA", 0x0430},
    {"ts_ZA", 0x0431},  {"tn_ZA", 0x0432},  {"ve_ZA", 0x0433},  {"xh_ZA", 0x0434},
    {"zu_ZA", 0x0435},  {"af_ZA", 0x0436},  {"ka_GE", 0x0437},  {"fo_FO", 0x0438},
    {"mt_MT", 0x043A},  {"yi_US", 0x043D},  {"ms_BN", 0x083E},  {"kk_KZ", 0x043F},
    {"ky_KG", 0x0440},  {"sw_KE", 0x0441},  {"tk_TM", 0x0442},  {"uz_UZ", 0x0443},
    {"tt_RU", 0x0444},  {"bn_IN", 0x0445},  {"bn_BD", 0x0845},  {"pa_IN", 0x0446},
    {"pa_PK", 0x0846},  {"gu_IN", 0x0447},  {"or_IN", 0x0448},  {"ta_IN", 0x0449},
    {"ta_LK", 0x0849},  {"te_IN", 0x044A},  {"kn_IN", 0x044B},  {"ml_IN", 0x044C},
    {"as_IN", 0x044D},  {"mr_IN", 0x044E},  {"sa_IN", 0x044F},  {"mn_MN", 0x0450},
    {"bo_CN", 0x0451},  {"cy_GB", 0x0452},  {"km_KH", 0x0453},  {"lo_LA", 0x0454},
    {"my_MM", 0x0455},  {"kok_IN", 0x0457}, {"mni_IN", 0x0458}, {"sd_IN", 0x0459},
    {"si_LK", 0x045B},  {"chr_US", 0x045C}, {"iu_CA", 0x045D},  {"am_ET", 0x045E},
    {"ks_IN", 0x0460},  {"ne_NP", 0x0461},  {"ne_IN", 0x0861},  {"fy_NL", 0x0462},
    {"ps_AF", 0x0463},  {"fil_PH", 0x0464}, {"dv_MV", 0x0465},  {"ff_SN", 0x0867},
    {"ha_NG", 0x0468},  {"yo_NG", 0x046A},  {"quz_PE", 0x0C6B}, {"nso_ZA", 0x046C},
    {"ba_RU", 0x046D},  {"lb_LU", 0x046E},  {"kl_GL", 0x046F},  {"ig_NG", 0x0470},
    {"om_ET", 0x0472},  {"ti_ET", 0x0473},  {"ti_ER", 0x0873},  {"so_SO", 0x0477},
    {"ii_CN", 0x0478},  {"br_FR", 0x047E},  {"ug_CN", 0x0480},  {"mi_NZ", 0x0481},
    {"oc_FR", 0x0482},  {"sah_RU", 0x0485}, {"rw_RW", 0x0487},  {"wo_SN", 0x0488},
    {"gd_GB", 0x0491},  {"ckb_IQ", 0x0492}, {"ga_IE", 0x083C},
};

// The languages of the setup's own interface keep the names below, the ones Windows
// gives, whatever the system's locale data calls them ("American English").
const WORD kInterfaceLanguages[] = {0x03, 0x04, 0x05, 0x07, 0x09, 0x0A, 0x0C, 0x0E,
                                    0x10, 0x11, 0x13, 0x14, 0x15, 0x16, 0x19, 0x1D};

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

// The first locale name listed for exactly this id; empty for an id Windows does not
// know.
std::string NameOf(LANGID id) {
    for (const LocaleName& row : kLocales) {
        if (row.id == id) return row.name;
    }
    return {};
}

bool IsInterfaceLanguage(LANGID id) {
    for (WORD primary : kInterfaceLanguages) {
        if (primary == PRIMARYLANGID(id)) return true;
    }
    return false;
}

// A locale asked for by id, with the locale name under which the system keeps its
// data. The default locales keep the environment's own name ("ast_ES", "sr_RS@latin"),
// so a locale without a Windows id is still named as the system names it.
struct ResolvedLocale {
    LANGID id;
    std::string name;
};

ResolvedLocale Resolve(LCID locale) {
    if (locale == LOCALE_SYSTEM_DEFAULT || locale == LOCALE_USER_DEFAULT || locale == 0) {
        const std::string environment = LocaleFromEnvironment();
        const LANGID id = LangIdFromLocale(environment);
        std::string name = environment.substr(0, environment.find('.'));
        size_t modifier = environment.find('@');
        if (name.find('@') == std::string::npos && modifier != std::string::npos)
            name += environment.substr(modifier);
        if (name.empty() || name == "C" || name == "POSIX") name = NameOf(id);
        return {id, name};
    }
    const LANGID id = static_cast<LANGID>(locale & 0xFFFF);
    return {id, NameOf(id)};
}

std::string LanguageCodeOf(const std::string& name) {
    return name.substr(0, name.find_first_of("_@"));
}

// "ko_KR" -> "KR"; a name without a territory ("de") takes the one listed for its id.
std::string CountryOf(const ResolvedLocale& locale) {
    std::string name = locale.name;
    if (name.find('_') == std::string::npos) name = NameOf(locale.id);
    if (name.find('_') == std::string::npos) return {};
    name = name.substr(name.find('_') + 1);
    return name.substr(0, name.find('@'));
}

// The environment may name a locale whose language the setup does not know, which
// counts as English for the interface; the statistics still get the system's name.
bool SpeaksTheLanguageOf(const ResolvedLocale& locale, const LanguageName& language) {
    const std::string code = LanguageCodeOf(locale.name);
    return code == language.iso639 || (language.primary == 0x14 && (code == "no" || code == "nn"));
}

bool EnglishLanguageName(const ResolvedLocale& locale, std::string& text) {
    const LanguageName* language = FindLanguage(locale.id);
    if (language != nullptr && IsInterfaceLanguage(locale.id) &&
        SpeaksTheLanguageOf(locale, *language)) {
        text = language->english;
        return true;
    }
    // A bare language ("hy") is found under the locale listed for its id ("hy_AM").
    const std::string listed = NameOf(locale.id);
    for (const std::string& name : {locale.name, listed}) {
        if (LanguageCodeOf(name) != LanguageCodeOf(locale.name)) continue;
        text = platform::LocaleSource::IdentificationField(name, "language");
        if (!text.empty()) return true;
    }
    if (language == nullptr) return false;
    text = language->english;
    return true;
}

bool LocaleText(LCID locale, DWORD type, std::string& text) {
    const ResolvedLocale resolved = Resolve(locale);
    const LanguageName* language = FindLanguage(resolved.id);
    switch (type & 0xFFFF) {
        case LOCALE_SENGLANGUAGE:
            if (EnglishLanguageName(resolved, text)) return true;
            break;
        case LOCALE_SISO639LANGNAME:
            text = LanguageCodeOf(resolved.name);
            if (language != nullptr && (text.empty() || SpeaksTheLanguageOf(resolved, *language)))
                text = language->iso639;
            if (!text.empty()) return true;
            break;
        case LOCALE_SISO3166CTRYNAME:
            text = CountryOf(resolved);
            if (!text.empty()) return true;
            break;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return false;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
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
