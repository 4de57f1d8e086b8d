// Stand-ins until the system-information and language implementations land on this
// branch; weak, so the real definitions win as soon as they are linked.
#include <string>

__attribute__((weak)) bool Is64BitSystem() { return true; }
__attribute__((weak)) std::string GetVersionLabel() { return "win10"; }
__attribute__((weak)) std::string GetMachineId() { return "00-1a-2b-3c-4d-5e"; }
__attribute__((weak)) std::string NewRunId() { return "0123456789ABCDEF0123456789ABCDEF"; }
__attribute__((weak)) std::string GetLanguageCode() { return "ENU"; }
__attribute__((weak)) int GetLocaleInfoA(unsigned, unsigned, char* out, int size) {
    if (out && size > 8) {
        std::string("English").copy(out, 7);
        out[7] = '\0';
    }
    return 8;
}
