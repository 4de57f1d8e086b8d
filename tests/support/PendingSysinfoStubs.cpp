// Stand-ins until the language and locale implementations land on this branch; weak,
// so the real definitions win as soon as they are linked.
#include <cwchar>
#include <string>

__attribute__((weak)) std::string GetLanguageCode() { return "ENU"; }
__attribute__((weak)) int GetLocaleInfoW(unsigned, unsigned, wchar_t* out, int size) {
    if (out && size > 8) std::wcscpy(out, L"English");
    return 8;
}
