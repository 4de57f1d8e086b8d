// The folder chooser of the options panel on the real window: a dialog titled for
// browsing, the instruction inside it, starting at the
// deepest existing folder of the path typed in the field; owned by the setup window,
// which takes no input (so Install waits) until the chooser has gone.
#include "lang/Language.h"
#include "tests/setupdlg/SetupDialogFixture.h"

#include <sys/stat.h>

#include <cstdlib>

using namespace setupdlgtest;

namespace {

constexpr WPARAM kCustomToggle = 1615, kBrowseButton = 1619;

using FolderChooserTest = SetupDialogTest;

TEST_F(FolderChooserTest, IsTitledForBrowsingSaysWhatToDoAndStartsWhereTheFieldPoints) {
    const std::string apps = home / "Apps";
    ASSERT_EQ(mkdir(apps.c_str(), 0755), 0);
    const std::wstring typed = testsupport::Wide(apps + "/Not/There/Clipvane");
    platform::FolderBrowserView view;
    // SKIN_RENDER_DIR keeps the picture.
    const char* keep = std::getenv("SKIN_RENDER_DIR");
    const std::string picture = (keep ? std::string(keep) : home.Path()) + "/folder-chooser.png";
    bool opened = false, ownerEnabledWhileOpen = true;
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RunOnUi(hwnd, [&] {
            SendMessageW(hwnd, WM_COMMAND, kCustomToggle, 0);
            dlg.Controls().WritePath(typed);
        });
        PostMessageW(hwnd, WM_COMMAND, kBrowseButton, 0);
        opened = WaitFor([&] { return platform::OpenFolderBrowser(&view); });
        ASSERT_TRUE(opened);
        // The chooser shows its folder once it has read it.
        WaitFor([&] { return platform::OpenFolderBrowser(&view) && !view.folder.empty(); }, 5000);
        ownerEnabledWhileOpen = IsWindowEnabled(hwnd) != FALSE;
        // Drawn once it has its folder and its size.
        Sleep(500);
        platform::OpenFolderBrowser(&view);
        EXPECT_TRUE(platform::SaveFolderBrowserPicture(picture));
        platform::AnswerFolderBrowser(false);
        EXPECT_TRUE(WaitFor([] { return !platform::OpenFolderBrowser(nullptr); }));
        EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(hwnd) != FALSE; }))
            << "the window stayed disabled after the chooser";
        EXPECT_EQ(dlg.Controls().ReadPath(), typed) << "a cancelled choice changed the path";
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(view.title, L"Browse For Folder");
    EXPECT_EQ(view.instruction, GetLangText(17));
    EXPECT_EQ(view.folder, testsupport::Wide(apps));
    EXPECT_FALSE(ownerEnabledWhileOpen) << "the setup window took input beside its chooser";
    // A small dialog, as the system's folder browser is, that fits a 1024-pixel screen
    // (the chooser's places and folder list need a little over 500 pixels' width).
    printf("[ figures  ] folder chooser %d x %d\n", view.width, view.height);
    EXPECT_GE(view.width, 320);
    EXPECT_LE(view.width, 560);
    EXPECT_GE(view.height, 360);
    EXPECT_LE(view.height, 620);
    struct stat st {};
    EXPECT_NE(stat((apps + "/Not").c_str(), &st), 0) << "browsing made folders";
}

}  // namespace
