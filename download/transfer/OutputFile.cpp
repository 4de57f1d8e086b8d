/*
 * Owns the handle of the file a download writes, from Hold through Prepare and the WriteAt calls
 * to Close or HandOver. Hold opens the file without changing its content, and Prepare then either
 * keeps what is there or empties and sizes it. Until Prepare does the latter, madeEmpty marks a
 * file that Hold itself created, so that giving up early leaves no empty file behind. A mutex
 * guards the handle in these methods.
 */
#include "download/transfer/OutputFile.h"

#include "app/AnsiText.h"
#include "app/ILog.h"
#include "download/transfer/HandOffHold.h"

#ifdef _WIN32
#include <winioctl.h>
#endif

std::wstring WidePath(const char* utf8) { return Utf8ToWide(utf8 ? utf8 : ""); }

namespace {

bool DiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

}  // namespace

OutputFile::~OutputFile() {
    // After Close or HandOver the handle is invalid and nothing is left to do here.
    if (file == INVALID_HANDLE_VALUE) return;
    CloseHandle(file);
    if (madeEmpty) DeleteFileW(WidePath(path.c_str()).c_str());
}

bool OutputFile::Hold(const char* name, bool* existed) {
    std::lock_guard<std::mutex> guard(handleLock);
    // The old handle shares reading only, so it would block the new open if both named the same
    // file.
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    open = false;
    path = name;
    // An earlier download of this process left it held for a hand-off that did not come.
    HandOffHold::Release(WidePath(name));
    // Others may read it (a look at the file, a digest), but neither write, move nor
    // delete it while this download owns it.
    file = CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read at once, before another call can change it: with OPEN_ALWAYS a successful open also
    // sets ERROR_ALREADY_EXISTS when the file was there.
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE) {
        if (error == ERROR_SHARING_VIOLATION) {
            WriteLog(
                "Download_BeginDownload : the output file (%s) is in use by another download; "
                "this download does not start.\n",
                name);
        } else {
            WriteLog("Download_BeginDownload : cannot open the output file (%s), error %u.\n", name,
                     static_cast<unsigned>(error));
        }
        return false;
    }
    *existed = error == ERROR_ALREADY_EXISTS;
    madeEmpty = !*existed;
    open = true;
    return true;
}

bool OutputFile::Prepare(const DownloadItem& item, const ExistingFile& existing,
                         std::vector<bool>* kept) {
    // The kept flags count only if there is one for each chunk of this manifest and at least one
    // is set; otherwise the caller gets an empty vector and the file starts afresh.
    bool keeping = existing.kept.size() == item.chunkHashes.size() && existing.KeptCount() > 0;
    *kept = keeping ? existing.kept : std::vector<bool>();
    if (keeping) return IsOpen();
    std::lock_guard<std::mutex> guard(handleLock);
    if (file == INVALID_HANDLE_VALUE) return false;
    // From here on the file belongs to a started download, and closing it no longer deletes it.
    madeEmpty = false;
    // Sparse: the system never zero-fills the parts not yet received before a write
    // beyond them. Where sparse files are not offered, sizing alone still holds.
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    // Cutting to zero first drops the old content; sizing alone would leave earlier bytes in
    // place, which could pass for received ones.
    if (Resize(0) && Resize(item.size)) return true;
    WriteLog("Download_BeginDownload : cannot size the output file (%s) to %lld bytes, error %u.\n",
             path.c_str(), static_cast<long long>(item.size),
             static_cast<unsigned>(GetLastError()));
    return false;
}

// Moves the handle's file pointer and leaves it at the new end; the caller holds handleLock.
bool OutputFile::Resize(int64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = size;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

bool OutputFile::WriteAt(const char* data, size_t size, int64_t offset) {
    // The handle has a single file pointer, so seek and write stay under one lock; otherwise
    // another thread's seek could send these bytes to the wrong offset.
    std::lock_guard<std::mutex> guard(handleLock);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD written = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size) {
        // Saved before logging, which could change the last error.
        const DWORD error = GetLastError();
        WriteLog("Download_WriteAt : cannot write %d bytes at %lld to %s, error %u%s.\n",
                 static_cast<int>(size), static_cast<long long>(offset), path.c_str(),
                 static_cast<unsigned>(error), DiskFull(error) ? " (No space left on device)" : "");
        return false;
    }
    return true;
}

void OutputFile::Close() {
    WriteLog("Download_CloseFile.\n");
    std::lock_guard<std::mutex> guard(handleLock);
    if (file != INVALID_HANDLE_VALUE) {
        open = false;
        BOOL result = CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
        WriteLog("CloseFile %d.\n", result ? 0 : -1);
        // Deleting comes after CloseHandle, because the open handle does not share deletion.
        if (madeEmpty) DeleteFileW(WidePath(path.c_str()).c_str());
        madeEmpty = false;
    }
}

// Closes as Close does but never deletes the file. HandOffHold::Take can open it only after this,
// since its share mode does not admit a writing handle.
void OutputFile::HandOver() {
    WriteLog("Download_CloseFile.\n");
    std::lock_guard<std::mutex> guard(handleLock);
    if (file == INVALID_HANDLE_VALUE) return;
    open = false;
    BOOL result = CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    madeEmpty = false;
    WriteLog("CloseFile %d.\n", result ? 0 : -1);
}
