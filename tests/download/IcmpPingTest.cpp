// The ICMP echo test of mirror hosts, on loopback only.
#include "download/mirrors/IcmpPing.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(IcmpPing, LoopbackHostsAnswerWithOrWithoutPortOrName) {
    const char* urls[] = {
        "http://127.0.0.2:40123/download/setup.exe",
        "https://127.0.0.1/download/setup.exe",
        "http://localhost:8080/download/setup.exe",
    };
    for (const char* url : urls) {
        // Starting at -1 lets the check for 0 or more show that a time was really written.
        int ms = -1;
        EXPECT_TRUE(IcmpPing::CheckPing(url, &ms)) << url;
        EXPECT_GE(ms, 0) << url;
        EXPECT_LT(ms, static_cast<int>(IcmpPing::kTimeoutMs)) << url;
    }
    // This address answered in the loop, so the false comes from the form of the URL, which has
    // /files/ where those have /download/.
    int ms = -1;
    EXPECT_FALSE(IcmpPing::CheckPing("http://127.0.0.1:80/files/setup.exe", &ms));
}

// A skipped ping counts as passed with 0 ms, so the host in the URL need not exist.
TEST(IcmpPing, SkippedBeforeWindows10) {
    testsupport::ScopedEnv version("WIN32_STANDIN_WINVER", "6.3.9600");
    int ms = -1;
    EXPECT_TRUE(IcmpPing::CheckPing("http://no-host-needed/files/x.exe", &ms));
    EXPECT_EQ(ms, 0);
}

TEST(IcmpPing, SkippedWhenNoIcmpEndpointOpens) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to a user without ICMP sockets";
    // Dropping root cannot be undone, so a child does it and reports by exit code: 0 for the
    // expected answer, 1 for another, 77 when the group may ping anyway, 78 when the drop failed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Neither raw nor datagram ICMP sockets are open to this user and group.
        FILE* range = fopen("/proc/sys/net/ipv4/ping_group_range", "r");
        // Low above high is an empty range: an unreadable file counts as no group being allowed.
        long low = 1, high = 0;
        if (range) {
            if (fscanf(range, "%ld %ld", &low, &high) != 2) low = 1;
            fclose(range);
        }
        if (low <= 65534 && 65534 <= high) _exit(77);
        // The group goes first, since after setuid the process may no longer change it.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(78);
        int ms = -1;
        bool answered = IcmpPing::CheckPing("http://127.0.0.9:1/download/x.exe", &ms);
        // _exit leaves without running the exit handlers and test teardown copied from the parent.
        _exit(answered && ms == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "this host lets every group ping";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
