// Share modes of the stand-in's file calls between two real processes: this one holds a
// handle, tools/share-probe tries what another program would.
#include "platform/win32.h"
#include "tests/support/ShareProbe.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

using testsupport::HeldByProbe;
using testsupport::ReadFile;
using testsupport::RunShareProbe;
using testsupport::TempDir;
using testsupport::Wide;
using testsupport::WriteFile;

namespace {

// The default disposition wants the file to exist already, so a caller that means to create one
// passes CREATE_ALWAYS. A refused open comes back as INVALID_HANDLE_VALUE, not as null.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
            DWORD flags = 0) {
    return CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// One row of the table: how this process opens held.bin, what the probe then tries, the probe's
// answer, and what held.bin must contain once the handle is closed.
struct ProbeCase {
    const char* name;
    DWORD access;  // of this process's handle
    DWORD share;
    // In an "open" the last two words are the probe's access and then what it shares: {"open",
    // "FILE", "r", "r"} reads and lets others only read.
    std::vector<std::string> probe;  // "FILE" stands for the held file, "OTHER" for another
    const char* expected;
    const char* contentAfter;
};

}  // namespace

class ShareModes : public ::testing::TestWithParam<ProbeCase> {};

// The handle stays open for the whole run of the probe, since its share mode binds others only
// that long. It is closed before the content is read back, so the row's own share mode has no say
// in that check.
TEST_P(ShareModes, SecondProcessGetsWhatTheHandleAllows) {
    const ProbeCase& c = GetParam();
    TempDir dir;
    const std::string file = dir / "held.bin";
    const std::string other = dir / "other.bin";
    WriteFile(file, "original");
    WriteFile(other, "other");
    HANDLE held = Open(file, c.access, c.share);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::string> args;
    // Only whole words are replaced. {"rename", "OTHER", "FILE"} turns into rename, the path of
    // other.bin, the path of held.bin, while words such as "r" or "swapped" go through as they
    // are.
    for (const std::string& arg : c.probe)
        args.push_back(arg == "FILE" ? file : arg == "OTHER" ? other : arg);
    EXPECT_EQ(RunShareProbe(args), c.expected);
    CloseHandle(held);
    if (testsupport::Exists(file)) {
        EXPECT_EQ(ReadFile(file), c.contentAfter);
    }
}

const DWORD kRW = GENERIC_READ | GENERIC_WRITE;
const DWORD kAllShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Two opens get along only if each one's access is covered by the other's share mode.
// ReaderDenyingWritesRefusedBesideWriter fails on the second half: the holder shares everything,
// but it has write access and the probe shares only reading. With a holder that only reads, the
// same probe passes. Renaming and deleting need FILE_SHARE_DELETE from the holder, so sharing
// writes does not help DeleteRefused. The "-" open asks for neither reading nor writing and gets
// in beside a share mode of 0. The error depends on the call too: moving the held file away gives
// 32, replacing it 5.
INSTANTIATE_TEST_SUITE_P(Cases, ShareModes,
                         ::testing::Values(ProbeCase{"ReaderBesideWriterThatSharesReading",
                                                     kRW,
                                                     FILE_SHARE_READ,
                                                     {"open", "FILE", "r", "rwd"},
                                                     "ok",
                                                     "original"},
                                           ProbeCase{"WriterRefused",
                                                     kRW,
                                                     FILE_SHARE_READ,
                                                     {"open", "FILE", "w", "rwd"},
                                                     "error 32",
                                                     "original"},
                                           ProbeCase{"ReaderDenyingWritesRefusedBesideWriter",
                                                     kRW,
                                                     kAllShared,
                                                     {"open", "FILE", "r", "r"},
                                                     "error 32",
                                                     "original"},
                                           ProbeCase{"ReaderDenyingWritesBesideReader",
                                                     GENERIC_READ,
                                                     kAllShared,
                                                     {"open", "FILE", "r", "r"},
                                                     "ok",
                                                     "original"},
                                           ProbeCase{"ReaderRefusedWhenReadingDenied",
                                                     GENERIC_READ,
                                                     0,
                                                     {"open", "FILE", "r", "rwd"},
                                                     "error 32",
                                                     "original"},
                                           ProbeCase{"StreamOverwriteRefusedAndNothingTruncated",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ,
                                                     {"write", "FILE", "swapped"},
                                                     "error 13",
                                                     "original"},
                                           ProbeCase{"StreamOverwriteWhenWritesShared",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     {"write", "FILE", "swapped"},
                                                     "ok",
                                                     "swapped"},
                                           ProbeCase{"RenameAwayRefused",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ,
                                                     {"rename", "FILE", "OTHER"},
                                                     "error 32",
                                                     "original"},
                                           ProbeCase{"ReplaceByRenameRefused",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ,
                                                     {"rename", "OTHER", "FILE"},
                                                     "error 5",
                                                     "original"},
                                           ProbeCase{"DeleteRefused",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     {"delete", "FILE"},
                                                     "error 32",
                                                     "original"},
                                           ProbeCase{"RenameWhenDeletionShared",
                                                     GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                     {"rename", "OTHER", "FILE"},
                                                     "ok",
                                                     "other"},
                                           ProbeCase{"QueryOnlyOpenBesideExclusiveHandle",
                                                     kRW,
                                                     0,
                                                     {"open", "FILE", "-", "rwd"},
                                                     "ok",
                                                     "original"}),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ShareModeHolder, HandleOfAnotherProcessRefusesUntilThatProcessEnds) {
    TempDir dir;
    const std::string file = dir / "held.bin";
    WriteFile(file, "original");
    HeldByProbe holder(file, "rw", "r");
    // The attempts below mean something only once the probe has reported that it holds the file,
    // hence an ASSERT, which ends the test otherwise.
    ASSERT_EQ(holder.Answer(), "held");
    EXPECT_EQ(Open(file, GENERIC_WRITE, kAllShared), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Mode "wb" empties a file as it opens it, so the refusal has to come before the truncation.
    // The content check below would find an empty file otherwise.
    EXPECT_EQ(_wfopen(Wide(file).c_str(), L"wb"), nullptr);
    EXPECT_FALSE(MoveFileExW(Wide(file).c_str(), Wide(dir / "moved").c_str(), 0));
    EXPECT_EQ(ReadFile(file), "original");
    // A process that ends without closing leaves no mark behind.
    holder.Kill();
    // Write access with a share mode of 0 is the strictest request here: it would clash with
    // anything left of the dead process's read and write handle, in both directions.
    HANDLE after = Open(file, GENERIC_WRITE, 0);
    EXPECT_NE(after, INVALID_HANDLE_VALUE);
    CloseHandle(after);
}

TEST(FileHandles, SizePositionAndFinalPath) {
    TempDir dir;
    const std::string path = dir / "sized.bin";
    HANDLE file = Open(path, kRW, FILE_SHARE_READ, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at{};
    at.QuadPart = 5 * 1024 * 1024;
    // SetEndOfFile puts the end wherever the file position is, so the position has to be moved to
    // 5 MiB first. It may lie beyond the end of a file that is still empty.
    ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 5 * 1024 * 1024);
    // Sized without writing: the file holds no data blocks yet.
    EXPECT_LT(testsupport::AllocatedBytes(path), 1024 * 1024);
    at.QuadPart = 3;
    DWORD written = 0;
    ASSERT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    wchar_t final[MAX_PATH];
    DWORD n =
        GetFinalPathNameByHandleW(file, final, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    char real[PATH_MAX];
    // The temporary folder may itself be reached through a link, so the handle's path is compared
    // with the resolved one and not with the path that was opened.
    ASSERT_NE(realpath(path.c_str(), real), nullptr);
    EXPECT_EQ(std::wstring(final, n), Wide(real));
    // On success the result counts the characters without the terminator; with a buffer that is
    // too small it is the size needed, terminator included. A path of 20 characters gives 20 above
    // and 21 here.
    EXPECT_EQ(GetFinalPathNameByHandleW(file, final, 2, 0), n + 1);
    CloseHandle(file);
    // A read-only handle neither writes nor sizes.
    HANDLE reader = Open(path, GENERIC_READ, kAllShared);
    // No other handle is open by now, so these two refusals come from the missing GENERIC_WRITE
    // and not from a share mode.
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    char buffer[6] = {};
    DWORD read = 0;
    ASSERT_TRUE(SetFilePointerEx(reader, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(ReadFile(reader, buffer, 3, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "abc");
    CloseHandle(reader);
}

TEST(FileHandles, SymbolicLinkOpensAsReparsePointOnlyWhenAsked) {
    TempDir dir;
    const std::string target = dir / "target.bin";
    const std::string link = dir / "link.bin";
    WriteFile(target, "data");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The attributes asked for by path are those of the link itself, with no flag needed. Opening
    // is the other way round and follows the link by default.
    EXPECT_TRUE(GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_FALSE(GetFileAttributesW(Wide(target).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION info{};
    HANDLE itself =
        Open(link, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(itself, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileInformationByHandle(itself, &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    CloseHandle(itself);
    HANDLE followed = Open(link, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(followed, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileInformationByHandle(followed, &info));
    EXPECT_FALSE(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    CloseHandle(followed);
}

TEST(FileHandles, RenameThroughHandleThatHoldsDeleteAccess) {
    TempDir dir;
    const std::string from = dir / "a.part";
    const std::string to = dir / "a.exe";
    WriteFile(from, "payload");
    // A rename through a handle needs DELETE access on that handle. Leaving FILE_SHARE_DELETE out
    // of the share mode is what stops everyone else from moving the file.
    HANDLE file = Open(from, GENERIC_READ | DELETE, FILE_SHARE_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Others cannot move it meanwhile; the holder can.
    EXPECT_EQ(RunShareProbe({"rename", from, dir / "b.exe"}), "error 32");
    std::wstring name = Wide(to);
    // FILE_RENAME_INFO ends in an array of one character that the name runs past, so the name's
    // bytes are added to its size. The one character already counted leaves room for a terminator,
    // which the zero-filled vector supplies, as copy() writes none.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    name.copy(rename->FileName, name.size());
    ASSERT_TRUE(SetFileInformationByHandle(file, FileRenameInfo, rename,
                                           static_cast<DWORD>(buffer.size())));
    // The share mode belongs to the open file and not to its name: after the rename it still
    // refuses a write, now under a.exe.
    EXPECT_EQ(RunShareProbe({"write", to, "swapped"}), "error 13");
    CloseHandle(file);
    EXPECT_EQ(ReadFile(to), "payload");
    EXPECT_FALSE(testsupport::Exists(from));
}
