// Stand-ins until the language and locale implementations land on this branch; weak,
// so the real definitions win as soon as they are linked.
#include <string>

__attribute__((weak)) std::string GetLanguageCode() { return "ENU"; }
__attribute__((weak)) int GetLocaleInfoA(unsigned, unsigned, char* out, int size) {
    if (out && size > 8) {
        std::string("English").copy(out, 7);
        out[7] = '\0';
    }
    return 8;
}
