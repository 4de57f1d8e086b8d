/*
 * Checks how web addresses are put together from the product's settings and a WebPageContext, and
 * that the finish page is opened. The Add functions put their parameters in front of the query an
 * address already has; the Build functions apply them in the order channel, campaign, client
 * values. The last test runs the whole path: ShowFinishWebPage builds the address, a shell script
 * takes the browser's place and writes down what it was given, and the log is searched for what it
 * may and may not hold.
 */
#include "app/ClipvaneProductConfig.h"
#include "app/ILog.h"
#include "setup/FinishWebPages.h"
#include "tests/support/DesktopUserProcess.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

WebPageContext Context() {
    WebPageContext context;
    context.rootName = "Clipvane";
    context.productKey = "ClipVane";
    context.x64Mode = true;
    context.channel = "official";
    context.headerVersion = "1.2.2.1";
    context.machineId = "id>>>???";  // Base64 "aWQ+Pj4/Pz8=": "+", "/" and "="
    return context;
}

// Keeps the "?" itself. The address must have one, as substr throws when find returns npos.
std::string QueryOf(const std::string& address) { return address.substr(address.find('?')); }

// Base64 pads to groups of four, so one leftover byte gives "==" and two give "=". Its "+", "/"
// and "=" have meanings in a query and are escaped before they go into an address.
TEST(FinishWebPagesTest, EncodingOfClientValues) {
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Encode("f"), "Zg==");
    EXPECT_EQ(Base64Encode("fo"), "Zm8=");
    EXPECT_EQ(Base64Encode("foo"), "Zm9v");
    EXPECT_EQ(Base64Encode("id>>>???"), "aWQ+Pj4/Pz8=");
    EXPECT_EQ(UrlEncode("aWQ+Pj4/Pz8="), "aWQ%2BPj4%2FPz8%3D");
    EXPECT_EQ(UrlEncode("a b-_.~\xC3\xA9&"), "a+b-_.~%C3%A9%26");
}

TEST(FinishWebPagesTest, ThankYouAddressParametersInTheirOrder) {
    ClipvaneProductConfig config;
    WebPageContext context = Context();
    context.clientToken = "tok+1";
    const std::string address = BuildFinishPageAddress(config, context, false);
    const std::string base = config.GetThankYouUrl64() + "1.2.2.1";
    EXPECT_EQ(address.substr(0, address.find('?')), base.substr(0, base.find('?')));
    EXPECT_EQ(QueryOf(address),
              "?c_app_from=official&c_bm=clipvane&c_app=clipvane&c_sys=x64&c_dt=popup&c_wh=install"
              "&c_ad=clipvane_clipvane_thankyou&c_ver=1221&client_m=aWQ%2BPj4%2FPz8%3D&client_t="
              "tok%2B1&" +
                  QueryOf(base).substr(1));
}

TEST(FinishWebPagesTest, OptionalClientParametersAndKinds) {
    WebPageContext context = Context();
    context.x64Mode = false;
    EXPECT_EQ(AddClientParams("http://h/p", context), "http://h/p?client_m=aWQ%2BPj4%2FPz8%3D");
    context.email = "a b@x.org";
    EXPECT_EQ(AddClientParams("http://h/p?v=1", context),
              "http://h/p?client_m=aWQ%2BPj4%2FPz8%3D&client_e=YSBiQHgub3Jn&v=1");
    EXPECT_EQ(AddCampaignParams("http://h/p", context, false, 2, ""),
              "http://h/p?c_bm=clipvane&c_app=clipvane&c_sys=x86&c_dt=click&c_wh=install"
              "&c_ad=clipvane_clipvane_intsall_old&c_ver=1221&");
    // An address that brings its own c_ad keeps it: neither a second c_ad nor the "sfx" suffix is
    // added.
    EXPECT_EQ(AddCampaignParams("http://h/p?x=1&c_ad=mine", context, false, 3, "sfx"),
              "http://h/"
              "p?c_bm=clipvane&c_app=clipvane&c_sys=x86&c_dt=click&c_wh=install&c_ver=1221&x=1&c_"
              "ad=mine");
    EXPECT_EQ(AddCampaignParams("http://h/p?", context, true, 3, "sfx"),
              "http://h/p?c_bm=clipvane&c_app=clipvane&c_sys=x86&c_dt=popup&c_wh=install"
              "&c_ad=clipvane_clipvane_sfx&c_ver=1221&");
    EXPECT_EQ(AddChannelParam("http://h/p", context), "http://h/p?c_app_from=official");
    EXPECT_EQ(AddChannelParam("http://h/p?a=1", context), "http://h/p?c_app_from=official&a=1");
    context.channel.clear();
    EXPECT_EQ(AddChannelParam("http://h/p?a=1", context), "http://h/p?a=1");
}

TEST(FinishWebPagesTest, LinksOfTheOptionsPanel) {
    WebPageContext context = Context();
    EXPECT_EQ(
        BuildLinkAddress("http://127.0.0.1/privacy-policy?s=downloader&v=", "1.0.0.1", context),
        "http://127.0.0.1/privacy-policy?c_app_from=official&c_bm=clipvane&c_app=clipvane&c_sys=x64"
        "&c_dt=click&c_wh=install&c_ad=clipvane_clipvane&c_ver=1221&client_m=aWQ%2BPj4%2FPz8%3D"
        "&s=downloader&v=1.0.0.1");
}

TEST(FinishWebPagesTest, PageOpensOnlyForANewInstallationAndTheLogHidesTheToken) {
    TempDir dir;
    // Elevated (root), the page opens as the desktop user, who reaches the opener and
    // writes into "web".
    chmod(dir.Path().c_str(), 0755);
    mkdir((dir / "web").c_str(), 0777);
    // The mode given to mkdir is cut by the umask, so it is set once more; otherwise the desktop
    // user might not be able to write here.
    chmod((dir / "web").c_str(), 0777);
    // Declared outside the block so that the process and the variable last until the test ends.
    std::unique_ptr<DesktopUserProcess> shellUser;
    std::unique_ptr<ScopedEnv> shellUid;
    if (geteuid() == 0) {
        shellUser = std::make_unique<DesktopUserProcess>(65534);
        shellUid = std::make_unique<ScopedEnv>("PKEXEC_UID", "65534");
    }
    const std::string opener = dir / "opener";
    // The address goes to a temporary name and is then renamed, so the loop below, which waits for
    // the final name, cannot meet a half-written file.
    WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$OUT.tmp\" && mv \"$OUT.tmp\" \"$OUT\"\n");
    chmod(opener.c_str(), 0755);
    ScopedEnv openerSetting("WIN32_STANDIN_URL_OPENER", opener);
    ScopedEnv out("OUT", dir / "web/url");
    GetLog()->Init(dir.WPath() + L"/install.log");

    ClipvaneProductConfig config;
    WebPageContext context = Context();
    context.clientToken = "secret42";
    int shellResult = -1;
    EXPECT_FALSE(ShowFinishWebPage(false, false, config, context, shellResult));
    EXPECT_EQ(shellResult, -1);

    EXPECT_TRUE(ShowFinishWebPage(true, false, config, context, shellResult));
    EXPECT_GT(shellResult, 32);
    struct stat info {};
    // The opener is a process of its own and may finish later; the wait gives up after 1000 times
    // 20 ms, or 20 seconds.
    for (int i = 0; i < 1000 && stat((dir / "web/url").c_str(), &info) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadFile(dir / "web/url"), BuildFinishPageAddress(config, context, false));

    const std::string log = ReadFile(dir / "install.log");
    EXPECT_NE(log.find("ShowFinishWebPage bNewFlag(0)"), std::string::npos);
    EXPECT_NE(log.find("ShowFinishWebPage bNewFlag(1)"), std::string::npos);
    EXPECT_NE(log.find("client_t=***"), std::string::npos);
    EXPECT_EQ(log.find("secret42"), std::string::npos);
    EXPECT_NE(log.find("ShellExecute return : "), std::string::npos);
}

}  // namespace
