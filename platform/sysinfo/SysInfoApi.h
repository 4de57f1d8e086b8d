// System version, processor and locale queries of the Win32 subset. The host reports
// Windows 10.0 build 19045 unless WIN32_STANDIN_WINVER says "major.minor.build", and
// the machine's own processor unless WIN32_STANDIN_ARCH says "x86" or "amd64".
#pragma once

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12

typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;
// The real header names the architecture field through an anonymous struct.
#define wProcessorArchitecture u.s.wProcessorArchitecture

void GetSystemInfo(LPSYSTEM_INFO info);
void GetNativeSystemInfo(LPSYSTEM_INFO info);

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

// Answers as the compatibility shims do: at most 6.2 unless the host is older.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

typedef DWORD NET_API_STATUS;
typedef WCHAR* LMSTR;
typedef WCHAR* LMCSTR_;
#define NERR_Success 0
typedef struct _WKSTA_INFO_100 {
    DWORD wki100_platform_id;
    LMSTR wki100_computername;
    LMSTR wki100_langroup;
    DWORD wki100_ver_major;
    DWORD wki100_ver_minor;
} WKSTA_INFO_100, *LPWKSTA_INFO_100;
NET_API_STATUS NetWkstaGetInfo(LMSTR server, DWORD level, LPBYTE* buffer);
NET_API_STATUS NetApiBufferFree(LPVOID buffer);

// Languages come from LC_ALL, LC_MESSAGES or LANG (de_DE -> 0x0407).
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultUILanguage();
#define LOCALE_SENGLANGUAGE 0x00001001
#define LOCALE_SENGLISHLANGUAGENAME 0x00001001
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR out, int size);
int GetLocaleInfoA(LCID locale, DWORD type, LPSTR out, int size);

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
