// The system libraries that code looks up entry points in by name. Only the entries
// the system asks for exist; everything else is "not found", as on an older Windows.
#include "platform/win32.h"

#include "platform/sysinfo/NtVersion.h"

#include <cstring>
#include <cctype>
#include <unistd.h>
#include <string>

// Entry points of the GUI half, present when the program links it.
extern "C" FARPROC platform_gui_export(const char* module, const char* name) __attribute__((weak));

namespace {

// The module is spelled as in kModules, lower case without ".dll", because GetProcAddress compares
// the two texts exactly.
struct Export {
    const char* module;
    const char* name;
    FARPROC proc;
};

const Export kExports[] = {
    {"ntdll", "RtlGetNtVersionNumbers", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&platform::RtlGetNtVersionNumbers))},
    {"kernel32", "GetNativeSystemInfo", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetNativeSystemInfo))},
    {"kernel32", "GetSystemInfo", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetSystemInfo))},
    {"advapi32", "CreateProcessWithTokenW", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CreateProcessWithTokenW))},
};

// A module named in kExports must also be listed here, or no handle leads to its entries.
const char* const kModules[] = {"ntdll", "kernel32", "user32", "dwmapi", "shell32", "advapi32"};

// Module handles are 1-based indexes into kModules.
std::string BaseName(std::string name) {
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // "C:\Windows\System32\KERNEL32.DLL" ends up as "kernel32". A name that is just ".dll" is
    // kept.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
    return name;
}

// Any folder in the name is ignored. "user32.dll" is found at index 2 and gets handle 3, leaving 0
// to mean not found.
HMODULE Find(const std::string& name) {
    std::string base = BaseName(name);
    for (size_t i = 0; i < sizeof(kModules) / sizeof(kModules[0]); ++i) {
        if (base == kModules[i]) return reinterpret_cast<HMODULE>(i + 1);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

std::string Narrow(LPCWSTR text) {
    std::string out;
    // Characters outside ASCII become '?', which no module name contains, so such names are simply
    // not found.
    for (; text != nullptr && *text; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
    return out;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) { return name ? Find(name) : nullptr; }

HMODULE LoadLibraryW(LPCWSTR name) { return name ? Find(Narrow(name)) : nullptr; }

// Nothing is really loaded, so this also finds listed modules that were never passed to
// LoadLibraryA.
HMODULE GetModuleHandleA(LPCSTR name) { return LoadLibraryA(name); }

HMODULE GetModuleHandleW(LPCWSTR name) { return LoadLibraryW(name); }

// There is no load count; a handle keeps working after it has been freed.
BOOL FreeLibrary(HMODULE module) { return module != nullptr; }

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    auto index = reinterpret_cast<uintptr_t>(module);
    // Checked before the index is used, since a handle is just a number that the caller passes in.
    if (index == 0 || index > sizeof(kModules) / sizeof(kModules[0]) || name == nullptr) return nullptr;
    for (const auto& e : kExports) {
        if (std::strcmp(e.module, kModules[index - 1]) == 0 && std::strcmp(e.name, name) == 0) return e.proc;
    }
    // The weak function has a null address when the GUI half is not linked. It is asked only after
    // kExports, which therefore wins for a name in both.
    if (platform_gui_export != nullptr) {
        if (FARPROC proc = platform_gui_export(kModules[index - 1], name)) return proc;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR out, DWORD size) {
    char path[4096];
    // One byte is held back because readlink writes no terminator.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0 || size == 0) return 0;
    path[n] = 0;
    // The length -1 converts the terminator as well, so the result is one more than the length
    // returned below. A buffer that is too small gives 0.
    int got = MultiByteToWideChar(CP_ACP, 0, path, -1, out, static_cast<int>(size));
    if (got == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<DWORD>(got - 1);
}
