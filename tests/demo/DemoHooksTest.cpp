/*
 * Checks the pieces that turn the program into a demo: resources loaded from a folder, web
 * addresses moved to local hosts, page pictures and extra CA files. Environment variables are set
 * through ScopedEnv before the code under test reads them. Resource overrides, product
 * configuration and CA paths belong to the whole process, so the tests that change them put them
 * back at the end.
 */
#include "app/ProductConfig.h"
#include "demo/DemoHooks.h"
#include "demo/DemoPageShots.h"
#include "demo/DemoProductConfig.h"
#include "demo/ResourceFolder.h"
#include "net/TlsSettings.h"
#include "platform/resource/ResourceTable.h"
#include "platform/win32.h"
#include "stats/HttpPost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

using namespace testsupport;

namespace {

std::string ResourceText(const wchar_t* type, unsigned id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return "<none>";
    HGLOBAL data = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(data)),
                       SizeofResource(nullptr, found));
}

}  // namespace

TEST(ResourceFolderTest, FileNamesMapToResources) {
    struct Case {
        const char* name;
        bool ok;
        const char* type;
        unsigned id;
    } cases[] = {
        {"xml-501.xml", true, "xml", 501}, {"xml-502", true, "xml", 502},
        {"txt-503.txt", true, "txt", 503}, {"string-1500.txt", true, "#6", 1500},
        {"xml-.xml", false, "", 0},        {"-501.xml", false, "", 0},
        {"xml-50a.xml", false, "", 0},     {"readme.md", false, "", 0},
        {"x#2-132.png", false, "", 0},     {"xml-1234567.xml", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string type;
        unsigned id = 0;
        ASSERT_EQ(ParseResourceFileName(c.name, &type, &id), c.ok) << c.name;
        // A refused name promises nothing about type and id, so they are compared only for
        // accepted names.
        if (!c.ok) continue;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

TEST(ResourceFolderTest, FilesReplaceResourcesAndOthersAreSkipped) {
    TempDir dir;
    WriteFile(dir / "xml-501.xml", "<download version=\"1\"/>");
    WriteFile(dir / "xml-502.xml", "<download version=\"2\"/>");
    WriteFile(dir / "notes.txt", "not a resource");
    // The name would be valid for a resource, but a folder is not a file. Together with notes.txt
    // it is skipped, which leaves a count of 2.
    std::filesystem::create_directory(dir / "txt-503");
    std::string error;
    EXPECT_EQ(LoadResourceFolder(dir.Path(), &error), 2);
    EXPECT_EQ(ResourceText(L"xml", 501), "<download version=\"1\"/>");
    EXPECT_EQ(ResourceText(L"xml", 502), "<download version=\"2\"/>");
    platform::ClearResourceOverrides();
}

TEST(ResourceFolderTest, MissingFolderIsAnError) {
    TempDir dir;
    std::string error;
    // A result of -1 keeps a missing folder apart from an existing one that holds no resources,
    // where the count would be 0.
    EXPECT_EQ(LoadResourceFolder(dir / "absent", &error), -1);
    EXPECT_FALSE(error.empty());
}

TEST(DemoProductConfigTest, AddressesPointAtTheDemoHosts) {
    ScopedEnv stats("CV_DEMO_STATS_HOST", "127.0.0.9:4321");
    ScopedEnv web("CV_DEMO_WEB_HOST", "127.0.0.9:4322");
    // Created after both variables are set, so the test holds whether the hosts are read at
    // construction or at each call.
    DemoProductConfig config;
    EXPECT_EQ(config.GetStatsUrl(), "http://127.0.0.9:4321/api/common_json_post/");
    EXPECT_EQ(config.GetUserInfoHost(), "http://127.0.0.9:4321");
    EXPECT_EQ(config.GetUserInfoTestHost(), "http://127.0.0.9:4321");
    EXPECT_EQ(config.GetWebHost(), "127.0.0.9:4322");
    EXPECT_EQ(config.GetThankYouUrl().rfind("http://127.0.0.9:4322/thanks-for-installing", 0), 0u);
    EXPECT_EQ(config.GetTermsUrl().rfind("http://127.0.0.9:4322/terms-of-use?", 0), 0u);
    EXPECT_EQ(config.GetUpgradeUrl(), "");
    EXPECT_EQ(config.GetProductName(), "Clipvane");
}

TEST(DemoProductConfigTest, RebaseKeepsPathAndQuery) {
    // Scheme and host are replaced, and everything from the first slash after the host is kept. An
    // address without a scheme is handled too, and an empty one stays empty instead of turning
    // into a bare host.
    struct Case {
        const char* url;
        const char* rebased;
    } cases[] = {
        {"https://www.example/a/b?x=1", "http://h:1/a/b?x=1"},
        {"https://www.example", "http://h:1"},
        {"www.example/p", "http://h:1/p"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DemoProductConfig::Rebase(c.url, "h:1"), c.rebased);
}

TEST(DemoPageShotsTest, NoFolderNoShotsAndAGoneWindowIsSkipped) {
    DemoPageShots off("", std::chrono::milliseconds(0));
    off.Request(nullptr, 1);
    off.Finish();
    EXPECT_EQ(off.Saved(), 0);

    TempDir dir;
    DemoPageShots on(dir.Path(), std::chrono::milliseconds(50));
    // The number is meant not to be a real window, so the attempt is counted but no picture is
    // saved.
    on.Request(reinterpret_cast<HWND>(0x1234), 2);
    // The attempt happens after the 50 ms delay, so the test polls for it. The limit of 3000 × 10
    // ms, about 30 seconds, keeps a failure from hanging the run.
    for (int i = 0; i < 3000 && on.Attempted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(on.Attempted(), 1);
    on.Request(reinterpret_cast<HWND>(0x1234), 2);  // the same page again at once: no picture
    on.Finish();
    // A new page number would normally earn a picture, but requests after Finish are ignored and
    // the count stays at 1.
    on.Request(reinterpret_cast<HWND>(0x1234), 3);
    EXPECT_EQ(on.Attempted(), 1);
    EXPECT_EQ(on.Saved(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The demo's servers use the test CA, named in the environment; only the demo build reads it.
TEST(DemoHooksTest, TheExtraCaFilesComeFromTheEnvironment) {
    ScopedEnv download("CV_DOWNLOAD_CA_FILE", "/demo/download-ca.pem");
    ScopedEnv stats("CV_STATS_CA_FILE", "/demo/stats-ca.pem");
    auto before = GetProductConfig();
    ApplyDemoOverrides();
    // Put back before the checks, so a configuration installed by the overrides cannot reach later
    // tests.
    SetProductConfigForTesting(before);
    EXPECT_EQ(GetDownloadCaFile(), "/demo/download-ca.pem");
    EXPECT_EQ(HttpPost::GetExtraCaFile(), "/demo/stats-ca.pem");
    // The scoped variables restore only the environment; the two stored paths outlive them and
    // have to be emptied here.
    SetDownloadCaFile("");
    HttpPost::SetExtraCaFile("");
}
