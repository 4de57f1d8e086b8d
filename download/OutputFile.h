// The file a download writes: every received block goes straight to its offset, so
// memory use does not depend on the file size. The owner's lock guards every call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file, dropping any earlier content; false (logged) when it cannot.
    bool Create(const char* path);
    bool IsOpen() const { return file != nullptr; }
    // false when the seek or the write failed; the reason is logged.
    bool WriteAt(const char* data, size_t size, int64_t offset);
    void Flush();
    // Logs the close, and its result when the file was open.
    void Close();

private:
    FILE* file = nullptr;
    std::string path;
};
