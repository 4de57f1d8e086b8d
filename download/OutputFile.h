// The file a download writes: every received block goes straight to its offset, so
// memory use does not depend on the file size. The owner's lock guards every call.
#pragma once

#include "download/DownloadItem.h"
#include "download/ResumeScan.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file of size bytes, dropping any earlier content; false (logged) when it
    // cannot. The file has its full size from the start, so that a file left by a run
    // that was stopped keeps the release's size and what it holds can be kept.
    bool Create(const char* path, int64_t size);
    // Opens the file there for writing without dropping its content.
    bool OpenExisting(const char* path);
    // Opens the file for a download of item: the chunks that existing holds of it are
    // kept (and set in *kept), else the file is created anew.
    bool OpenFor(const DownloadItem& item, const ExistingFile& existing, std::vector<bool>* kept);
    bool IsOpen() const { return file != nullptr; }
    // false when the seek or the write failed; the reason is logged.
    bool WriteAt(const char* data, size_t size, int64_t offset);
    void Flush();
    // Logs the close, and its result when the file was open.
    void Close();

private:
    bool Open(const char* path, const wchar_t* mode);

    FILE* file = nullptr;
    std::string path;
};
