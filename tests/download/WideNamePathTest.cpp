// A download folder whose name lies outside any one ANSI code page (Cyrillic and CJK): the
// output file, the resume scan, the chunk check and the hand-off's digest reach it through
// the wide-character calls, so the download, its resume and its repair work there.
#include "tests/download/DownloadFixture.h"

#include "app/AnsiText.h"
#include "install/FileDigest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using dltest::At;

class WideNamePathTest : public dltest::DownloadFixture {};

constexpr size_t kMiB = 1048576;

}  // namespace

TEST_F(WideNamePathTest, DownloadResumeAndRepairInAFolderOfCyrillicAndCjkNames) {
    MakeFile(6 * kMiB + 99);
    const std::string folder = dir / "Загрузки 下载";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string target = folder + "/установка 安装.exe";
    std::string holes = content;
    holes.replace(2 * kMiB, kMiB, kMiB, '\0');
    struct Case {
        const char* name;
        std::string earlier;  // empty: no file there yet
        std::string fault;    // of the first mirror
        uint64_t fetched;     // 0: more than the file, as repairs fetch chunks again
    } cases[] = {
        {"fresh download", "", "none", content.size()},
        {"resumed: only the hole is fetched", holes, "none", kMiB},
        // Every chunk that mirror sends is damaged, found by reading the whole file.
        {"repaired after the chunk check", "", "corrupt:0:6291555", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(target.c_str());
        // An earlier run leaves its bytes under the partial name, where a resume reads them.
        if (!c.earlier.empty()) testsupport::WriteFile(target + ".part", c.earlier);
        MirrorServer server(Source(), {At("127.0.0.2", c.fault), At("127.0.0.3")});
        recorder.Reset();
        ASSERT_EQ(Download(server.Urls(), target), 5);
        EXPECT_EQ(testsupport::ReadFile(target), content);
        const uint64_t fetched = dltest::ServedByMirrors(server, 2, "bytes");
        if (c.fetched > 0) {
            EXPECT_EQ(fetched, c.fetched);
        } else {
            EXPECT_GT(fetched, content.size());
            EXPECT_EQ(downloader->GetRepairUrl(), server.Urls()[1]);
        }
        downloader.reset();
    }
    EXPECT_EQ(Md5HexOfFile(Utf8ToWide(target)), Md5TextOfBuffer(content.data(), content.size()));
}
