/*
 * Holds one unbuffered C stream and writes blocks at given offsets. OpenFor decides between
 * reopening a file with chunks worth keeping and creating it anew; both go through Open, which
 * must succeed before WriteAt can.
 */
#include "download/OutputFile.h"

#include "app/ILog.h"
#include "download/Md5Digest.h"
#include "platform/win32.h"

#include <cerrno>
#include <cstring>

OutputFile::~OutputFile() {
    if (file != nullptr) fclose(file);
}

bool OutputFile::Create(const char* name, int64_t size) {
    if (!Open(name, L"wb")) return false;
    static const char zero = 0;
    // One zero byte at the last offset gives the file its full length: size 10 writes at offset 9.
    // Size 0 stays empty.
    if (size > 0 && !WriteAt(&zero, 1, size - 1)) {
        Close();
        return false;
    }
    return true;
}

bool OutputFile::OpenFor(const DownloadItem& item, const ExistingFile& existing,
                         std::vector<bool>* kept) {
    // The flags count only if there is one for each chunk hash; a file with nothing to keep is
    // recreated.
    bool keeping = existing.kept.size() == item.chunkHashes.size() && existing.KeptCount() > 0;
    *kept = keeping ? existing.kept : std::vector<bool>();
    return keeping ? OpenExisting(item.path) : Create(item.path, item.size);
}

bool OutputFile::OpenExisting(const char* name) { return Open(name, L"r+b"); }

bool OutputFile::Open(const char* name, const wchar_t* mode) {
    if (file != nullptr) fclose(file);
    path = name;
    file = OpenNarrowPath(name, mode);
    if (file == nullptr) {
        WriteLog("Download_BeginDownload : cannot open the output file (%s), error %d.\n", name,
                 errno);
        return false;
    }
    // Each received block goes straight to the disk at its offset.
    setvbuf(file, nullptr, _IONBF, 0);
    return true;
}

bool OutputFile::WriteAt(const char* data, size_t size, int64_t offset) {
    if (file == nullptr) return false;
    // Seek and write share the stream's position, so two calls must not interleave.
    if (_fseeki64(file, offset, SEEK_SET) != 0 || fwrite(data, 1, size, file) != size) {
        // Saved first, since logging may change errno.
        int reason = errno;
        WriteLog("Download_WriteAt : cannot write %d bytes at %lld to %s, error %d (%s).\n",
                 static_cast<int>(size), static_cast<long long>(offset), path.c_str(), reason,
                 std::strerror(reason));
        return false;
    }
    return true;
}

void OutputFile::Flush() {
    if (file != nullptr) fflush(file);
}

void OutputFile::Close() {
    WriteLog("Download_CloseFile.\n");
    if (file != nullptr) {
        int result = fclose(file);
        // Cleared so that the destructor does not close the stream again.
        file = nullptr;
        WriteLog("CloseFile %d.\n", result);
    }
}
