// The window reads a download's progress while the disk of its file does not answer: the
// read must not wait for a block that a link is writing. The disk is a small file system
// of the test's own, mounted in a private mount namespace of the test process and frozen
// mid-download; a helper process thaws it after a while whatever becomes of the test.
#include "tests/download/DownloadFixture.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace {

using dltest::At;

constexpr int kFreezeSeconds = 30;

bool Quiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class FrozenDiskTest : public dltest::DownloadFixture {
protected:
    void SetUp() override {
        DownloadFixture::SetUp();
        image = dir / "disk.img";
        disk = dir / "disk";
        mkdir(disk.c_str(), 0755);
        // The mount is seen by this process only, and goes with it.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
            GTEST_SKIP() << "this machine does not let the test have a mount namespace";
        if (!Quiet("truncate -s 64M " + image) || !Quiet("mkfs.ext4 -q -F " + image) ||
            !Quiet("mount -o loop " + image + " " + disk))
            GTEST_SKIP() << "this machine does not let the test mount a small file system";
        mounted = true;
    }

    void TearDown() override {
        Thaw();
        if (mounted) Quiet("umount -l " + disk);
        DownloadFixture::TearDown();
    }

    // Freezes the disk; a helper thaws it after kFreezeSeconds should the test not.
    bool Freeze() {
        const std::string frozen = dir / "frozen";
        const std::string script = "fsfreeze -f " + disk + " && touch " + frozen + "; sleep " +
                                   std::to_string(kFreezeSeconds) + "; fsfreeze -u " + disk;
        helper = fork();
        if (helper == 0) {
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return helper > 0 && WaitFor([&] { return access(frozen.c_str(), F_OK) == 0; }, 10);
    }

    void Thaw() {
        if (helper <= 0) return;
        Quiet("fsfreeze -u " + disk);
        kill(helper, SIGKILL);
        waitpid(helper, nullptr, 0);
        helper = -1;
    }

    std::string image, disk;
    bool mounted = false;
    pid_t helper = -1;
};

}  // namespace

TEST_F(FrozenDiskTest, ProgressIsReadWhileABlockWaitsForTheDisk) {
    MakeFile(24 * 1048576);
    // Slow enough that the download still runs when the disk freezes.
    MirrorServer server(Source(),
                        {At("127.0.0.2", "none", 1048576), At("127.0.0.3", "none", 1048576)});
    downloader = std::make_unique<DownloaderCurl>();
    downloader->SetCallback(recorder.Callback());
    manifest = dltest::ManifestXml(dltest::SpecFor(content, server.Urls()));
    const std::string target = disk + "/setup.exe";
    downloader->StartFromText(manifest.c_str(), static_cast<int>(manifest.size()), target.c_str());
    ASSERT_TRUE(WaitFor([&] { return recorder.LastProgress() > 1048576; }, 60));

    ASSERT_TRUE(Freeze());
    // Blocks keep arriving: the next write of any link now waits for the disk.
    const uint64_t sent = dltest::ServedByMirrors(server, 2, "bytes");
    ASSERT_TRUE(
        WaitFor([&] { return dltest::ServedByMirrors(server, 2, "bytes") > sent + 1048576; }, 20));
    auto read = std::async(std::launch::async, [&] {
        ProgressSnapshot snapshot;
        downloader->GetProgress(&snapshot);
        return snapshot.downloaded;
    });
    // A hang guard, not a speed goal: a read that waits for the disk waits until the thaw.
    EXPECT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready)
        << "the progress read waited for the disk";
    Thaw();
    EXPECT_GT(read.get(), 0);

    EXPECT_EQ(recorder.WaitEnd(90), 5);
    EXPECT_TRUE(dltest::WaitNotRunning(*downloader));
    downloader.reset();
    EXPECT_EQ(testsupport::ReadFile(target), content);
}
