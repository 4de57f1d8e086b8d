// The installer's end of the progress channel: "pos:N" written into the named shared
// memory that the setup created. Shared by the stand-in installers for the stand-in
// (platform/win32.h) and for Windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/win32.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>

class InstallerProgress {
public:
    explicit InstallerProgress(const std::wstring& name) {
        if (name.empty()) return;
        mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        if (mapping != nullptr)
            view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (view == nullptr) std::fprintf(stderr, "installer stand-in: no progress channel\n");
    }
    InstallerProgress(const InstallerProgress&) = delete;
    InstallerProgress& operator=(const InstallerProgress&) = delete;
    ~InstallerProgress() {
        if (view != nullptr) UnmapViewOfFile(view);
        if (mapping != nullptr) CloseHandle(mapping);
    }
    void Set(int tenths) {
        if (view == nullptr) return;
        char text[32];
        std::snprintf(text, sizeof(text), "pos:%d", tenths);
        std::memcpy(view, text, std::strlen(text) + 1);
    }

private:
    HANDLE mapping = nullptr;
    char* view = nullptr;
};
