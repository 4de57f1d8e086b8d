// A C run-time file stream with the open flags the installation code uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class JFile {
public:
    enum Flags : unsigned {
        kRead = 0x1,
        kWrite = 0x2,
        kText = 0x100,
        kBinary = 0x200,
    };

    JFile() = default;
    JFile(const JFile&) = delete;
    JFile& operator=(const JFile&) = delete;
    virtual ~JFile();

    // Without the file, opening for reading fails with lastError -1; opening for
    // writing first creates the missing parent folders.
    bool Open(const std::wstring& path, unsigned flags);
    void Close();
    int64_t Read(void* buffer, int64_t count);
    int64_t Write(const void* buffer, int64_t count);
    int Seek(int64_t offset, int origin);
    int SeekToStart() { return Seek(0, SEEK_SET); }
    int SeekToEnd() { return Seek(0, SEEK_END); }
    int64_t Tell();
    // All ones when no stream is open; the position is kept.
    uint64_t GetLength();
    int LastError() const { return lastError; }
    bool IsOpen() const { return handle != nullptr; }

    // The mode text for a flag set: "w", "r", then "t" or "b"; "wrt" becomes "at".
    static std::wstring ModeText(unsigned flags);

private:
    FILE* handle = nullptr;
    int32_t lastError = 0;
};
