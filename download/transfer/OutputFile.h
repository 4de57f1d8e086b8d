// The file a download writes: every received block goes straight to its offset, so
// memory use does not depend on the file size. From the moment it is held (before
// anything is read of an earlier run's file) to its close, no other open may write,
// move or delete it: a second download of the same path is refused instead of truncating
// this one. Paths are UTF-8 and reach the system as wide text.
#pragma once

#include "download/DownloadItem.h"
#include "download/verify/ResumeScan.h"
#include "platform/win32.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Opens (or creates) the file at path for this download alone; false (logged) when it
    // cannot, in particular when another download has it. *existed: it was there already.
    bool Hold(const char* path, bool* existed);
    // Prepares the held file for a download of item: the chunks that existing holds of it
    // are kept (and set in *kept), else the file is emptied and sized anew, without
    // writing, so that it keeps the release's size should the run stop.
    bool Prepare(const DownloadItem& item, const ExistingFile& existing, std::vector<bool>* kept);
    // Never waits for a write in progress.
    bool IsOpen() const { return open; }
    // false when the seek or the write failed (the reason is logged) or the file is
    // closed. Writes take turns; none of them under the download's lock.
    bool WriteAt(const char* data, size_t size, int64_t offset);
    // Logs the close, and its result when the file was open. A file that Hold made and
    // that was never prepared goes again: a download stopped that early leaves nothing.
    void Close();
    // The download has finished: the writing handle closes and the file stays, to take its
    // final name and then be held for reading until the hand-off holds it (HandOffHold).
    void HandOver();

private:
    bool Resize(int64_t size);

    // Guards the handle only; the disk work of sizing and writing runs under it, not under
    // the download's lock that progress readers take.
    mutable std::mutex handleLock;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::atomic<bool> open{false};
    std::string path;
    bool madeEmpty = false;
};

// The path as the wide text that the system's file calls take.
std::wstring WidePath(const char* utf8);
