// A finished download's file, held from the download's end until the hand-off holds it
// itself: others may read it, but neither write, move nor delete it, also after the
// downloader that made it has gone. One hold per path, for the whole process.
#pragma once

#include <string>

class HandOffHold {
public:
    // Holds the file at path for reading; the download has just closed its writing handle.
    // false (logged) when the file cannot be held.
    static bool Take(const std::wstring& path);
    // Lets the file at path go: the hand-off holds it now, or a new download of it starts.
    static void Release(const std::wstring& path);
};
