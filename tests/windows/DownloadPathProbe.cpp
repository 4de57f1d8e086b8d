// A download folder whose name lies outside the ANSI code page, on real Win32: the output
// file is written there, a partial file left there is scanned and kept, and the finished
// file passes its chunk check. A path that went through the ANSI code page on its way to
// the system would name no file (its letters become "?"). Prints what it found; exit 0
// when all holds.
#include "app/AnsiText.h"
#include "download/DownloadItem.h"
#include "download/transfer/OutputFile.h"
#include "download/verify/ChunkVerifier.h"
#include "download/verify/Md5Digest.h"
#include "download/verify/ResumeScan.h"
#include "platform/win32.h"
#include "tests/windows/ProbeCheck.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMiB = 1048576;

// Three chunks and a short fourth, of bytes that differ from chunk to chunk.
std::string Release() {
    std::string bytes(3 * kMiB + 77, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / kMiB) & 0xff);
    return bytes;
}

DownloadItem Describe(const std::string& bytes, const std::wstring& path) {
    DownloadItem item;
    const std::string utf8 = WideToUtf8(path);
    std::memcpy(item.path, utf8.c_str(), utf8.size() + 1);
    item.size = static_cast<int32_t>(bytes.size());
    item.wholeHash = Md5TextOfBuffer(bytes.data(), bytes.size());
    for (size_t at = 0; at < bytes.size(); at += kMiB)
        item.chunkHashes.push_back(
            Md5TextOfBuffer(bytes.data() + at, std::min(kMiB, bytes.size() - at)));
    return item;
}

bool WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

int wmain() {
    const std::wstring folder = UnicodeTempFolder();
    const std::wstring kept =
        folder + L"\\\u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430.exe.part";
    const std::wstring fresh = folder + L"\\\u5b89\u88c5.exe.part";
    std::printf("ANSI code page %u; the folder's name there: %s\n", GetACP(),
                WideToAnsi(folder).c_str());
    const std::string bytes = Release();

    // A partial file an earlier run left, whole: the scan finds the release in it.
    Check(WriteWide(kept, bytes), "the earlier run's file is written by its wide name");
    const DownloadItem earlier = Describe(bytes, kept);
    const ExistingFile found = ResumeScan::Scan(earlier, nullptr);
    Check(found.present && found.release, "the resume scan reads it and finds the release");

    // A new download's file: held, sized, written block by block, closed.
    const DownloadItem item = Describe(bytes, fresh);
    OutputFile output;
    bool existed = true;
    std::vector<bool> keeping;
    Check(output.Hold(item.path, &existed) && !existed, "the output file is made");
    Check(output.Prepare(item, ExistingFile(), &keeping), "the output file is sized");
    bool wrote = true;
    for (size_t at = 0; at < bytes.size(); at += 65536)
        wrote = output.WriteAt(bytes.data() + at, std::min<size_t>(65536, bytes.size() - at),
                               static_cast<int64_t>(at)) &&
                wrote;
    Check(wrote, "every block is written");
    output.Close();
    Check(GetFileAttributesW(fresh.c_str()) != INVALID_FILE_ATTRIBUTES,
          "the output file lies under its wide name");
    const ChunkVerdict verdict = ChunkVerifier::Verify(item.path, item.wholeHash, item.chunkHashes);
    Check(verdict.result == 1, "the finished file passes its check");

    DeleteFileW(kept.c_str());
    DeleteFileW(fresh.c_str());
    RemoveDirectoryW(folder.c_str());
    return Verdict();
}
