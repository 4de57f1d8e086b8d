// A download is written under a name that does not pass for the installer: the final
// name with ".part" appended, beside it. Only a verified file takes the final name, so
// whatever carries that name was checked whole, and a run stopped early leaves its bytes
// under the partial name for the next run to resume from.
#pragma once

#include <string>

class PartialFile {
public:
    static constexpr const char* kSuffix = ".part";
    static constexpr size_t kSuffixLength = 5;

    static std::string PathFor(const std::string& finalPath) { return finalPath + kSuffix; }
    static std::wstring PathFor(const std::wstring& finalPath) { return finalPath + L".part"; }
    // Gives the verified file at partial its final name, replacing a stale file there;
    // false (logged) when the system refuses.
    static bool Promote(const std::string& partial, const std::string& finalPath);
    // Removes a partial file that a verified file at the final name makes useless; one
    // that another download holds stays.
    static void Discard(const std::string& partial);
};
