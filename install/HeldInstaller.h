// The downloaded installer, held from its check until its elevated start has begun: it is
// opened as itself (a link or junction is refused), with reading shared and writing,
// moving and deleting denied to every other open, and its digests are taken through that
// handle. What is started is the held file's own path as the system reports it for the
// handle, so a folder reached through a link (a redirected Downloads folder) starts the
// file that was checked. Nobody can swap the file between the check and the launch.
#pragma once

#include "platform/win32.h"

#include <string>
#include <vector>

class HeldInstaller {
public:
    HeldInstaller() = default;
    HeldInstaller(const HeldInstaller&) = delete;
    HeldInstaller& operator=(const HeldInstaller&) = delete;
    // Lets the file go.
    ~HeldInstaller();

    // True when the file at path is held and is the release, by the rule the download
    // accepted it by: its whole digest matches, or every 1 MiB chunk matches its digest.
    // Otherwise false with the reason in *problem (and nothing held).
    bool HoldVerified(const std::wstring& path, const std::string& wholeMd5,
                      const std::vector<std::string>& chunkMd5, std::string* problem);

    // The path of the held file itself, every link of its folders resolved: the one to
    // start while it is held.
    const std::wstring& StartPath() const { return startPath; }

private:
    bool Open(const std::wstring& path, std::string* problem);
    bool ReadStartPath();
    // The digests of the held file, read through its handle.
    bool Digests(std::string* whole, std::vector<std::string>* chunks) const;
    void Release();

    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring startPath;
};
