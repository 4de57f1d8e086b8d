// What the close question says against what then happens, on the real window with the
// real demo installer, in English and German: asked during the download it says the
// installation will be stopped, and nothing is installed, even when the download ends
// while the user is still asked; asked once the installer runs it says the installation
// will finish and nothing will be started, and so it is. The install log tells who
// cancelled, at which stage, and what was left behind.
#include "app/AnsiText.h"
#include "skin/SkinMessageBox.h"
#include "tests/installflow/FlowFixture.h"

#include <sys/stat.h>

#include <functional>
#include <iostream>

namespace flowtest {
namespace {

enum class Stage { Download, DownloadEndsWhileAsked, Installation };

struct CloseCase {
    const char* name;
    const char* locale;
    Stage stage;
    const char* says;      // a phrase of the question in its language
    const char* logStage;  // how the install log names the stage
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseTruthTest : public FlowTest, public ::testing::WithParamInterface<CloseCase> {
protected:
    // The offline installer padded to 4 MiB, so a rate-limited download takes a while
    // (an executable runs the same with bytes after its end).
    void PadOffline() {
        std::string bytes = ReadFile(offline);
        bytes.resize(4 << 20, '\0');
        testsupport::WriteFile(offline, bytes);
    }

    // Opens the close question as the window manager's close does, and while it is open
    // keeps its text and picture, runs `whileAsked`, then answers "Yes".
    void AskAndConfirm(const std::function<void()>& whileAsked) {
        std::thread user([&] {
            HWND box = WaitForPaintedBox();
            if (box == nullptr) return;
            Sleep(300);
            question = SkinMessageBox::MessageOf(box);
            const std::string picture =
                std::string(CV_BINARY_DIR) + "/shots/close-question-" + GetParam().name + ".png";
            mkdir((std::string(CV_BINARY_DIR) + "/shots").c_str(), 0755);
            platform::SaveWindowPng(box, picture.c_str());
            if (whileAsked) whileAsked();
            const LPARAM yes = MAKELPARAM(480 - 170, 225 - 27);
            SendMessageW(box, WM_MOUSEMOVE, 0, yes);
            SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, yes);
            SendMessageW(box, WM_LBUTTONUP, 0, yes);
        });
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        const bool closed = Until([&] { return dialog->Closing() && !IsWindowVisible(hwnd); });
        user.join();
        ASSERT_TRUE(closed);
    }

    bool LogHas(const std::string& text) { return Logged().find(text) != std::string::npos; }

    std::wstring question;
};

TEST_P(CloseTruthTest, TheQuestionSaysWhatHappens) {
    REQUIRE_DISPLAY();
    const CloseCase& c = GetParam();
    ScopedEnv language("LC_ALL", c.locale);
    ScopedEnv slowInstaller("DEMO_INSTALLER_STEP_MS", "1500");
    PadOffline();
    MirrorServer::Mirror mirror{"127.0.0.2"};
    mirror.rate = c.stage == Stage::Download       ? 32 << 10
                  : c.stage == Stage::Installation ? 0
                                                   : 1 << 20;
    ServeManifest({mirror});
    Open(installPath);
    Command(kStartAfter);  // ticked: a product start would show
    Command(kInstall);
    ASSERT_TRUE(UntilPage(1));

    bool installerRanWhileAsked = false;
    switch (c.stage) {
        case Stage::Download:
            ASSERT_TRUE(Until([&] {
                struct stat st {};
                return stat((DownloadTarget() + ".part").c_str(), &st) == 0 && st.st_blocks > 0;
            }));
            AskAndConfirm(nullptr);
            break;
        case Stage::DownloadEndsWhileAsked:
            AskAndConfirm([&] {
                for (int i = 0; i < 6000 && !LogHas("Begin install..."); ++i) Sleep(10);
                Sleep(3000);  // the hand-off's own second and more
                installerRanWhileAsked = InstallerRan();
            });
            EXPECT_TRUE(LogHas("Begin install...")) << Logged();
            break;
        case Stage::Installation:
            ASSERT_TRUE(Until([&] { return InstallerRan(); })) << Logged();
            AskAndConfirm(nullptr);
            break;
    }
    std::cout << "[" << c.name << "] " << WideToAnsi(question) << std::endl;
    EXPECT_NE(question.find(Wide(c.says)), std::wstring::npos) << c.says;

    const std::string log = Logged();
    EXPECT_NE(log.find(std::string("Setup cancelled by the user at ") + c.logStage),
              std::string::npos)
        << log;
    if (c.stage == Stage::Installation) {
        // Left to finish by itself; nothing is started after it.
        EXPECT_TRUE(platform::PumpUntil(
            [&] { return access((installPath + "/uninstall.exe").c_str(), F_OK) == 0; }, 60000))
            << "the installer did not finish";
        EXPECT_NE(log.find("the offline installer left to finish"), std::string::npos) << log;
        Sleep(1000);
        EXPECT_NE(access((dir / "product.txt").c_str(), F_OK), 0) << "the product started";
        EXPECT_NE(access((UrlsFile()).c_str(), F_OK), 0) << "a web page opened";
    } else {
        EXPECT_FALSE(installerRanWhileAsked) << "the installer started behind the question";
        Sleep(3000);
        EXPECT_FALSE(InstallerRan()) << "the installer started after \"Yes\"";
        const std::string left = c.stage == Stage::Download
                                     ? "left the partial download " + DownloadTarget() + ".part ("
                                     : "left the downloaded installer " + DownloadTarget() + " (";
        EXPECT_NE(log.find(left), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StagesAndLanguages, CloseTruthTest,
    ::testing::Values(CloseCase{"download-en", "en_US.UTF-8", Stage::Download,
                                "the installation will be stopped", "the download at "},
                      CloseCase{"download-de", "de_DE.UTF-8", Stage::Download,
                                "wird die Installation beendet", "the download at "},
                      CloseCase{"download-ends-en", "en_US.UTF-8", Stage::DownloadEndsWhileAsked,
                                "the installation will be stopped", "the download at "},
                      CloseCase{"installation-en", "en_US.UTF-8", Stage::Installation,
                                "will finish by itself", "the installation"},
                      CloseCase{"installation-de", "de_DE.UTF-8", Stage::Installation,
                                "trotzdem abgeschlossen", "the installation"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

}  // namespace
}  // namespace flowtest
