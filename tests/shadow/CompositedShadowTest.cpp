// The shadow window under a real compositor: a private X server with a window manager
// and xcompmgr, started before the first window, so layered windows are available.
// Skipped where Xvfb or xcompmgr is missing.
#include "skin/WndShadow.h"

#include "tests/skin/SkinTestDialog.h"
#include "tests/support/CompositedDesktop.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace skintest;

namespace {

class CompositedDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        desktop = std::make_unique<testsupport::CompositedDesktop>(true);
        display = desktop->Display();
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    }
    void TearDown() override { desktop.reset(); }
    static inline std::string display;

private:
    std::unique_ptr<testsupport::CompositedDesktop> desktop;
};

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new CompositedDisplay);

bool Composited() {
    BOOL enabled = FALSE;
    return DwmIsCompositionEnabled(&enabled) == S_OK && enabled;
}

RECT ShadowRect(const CWndShadow& shadow) {
    RECT r{};
    GetWindowRect(shadow.ShadowWindow(), &r);
    return r;
}

int ShadowHeight(const CWndShadow& shadow) {
    RECT r = ShadowRect(shadow);
    return r.bottom - r.top;
}

TEST(CompositedShadowTest, TheShadowFollowsTheDialog) {
    if (CompositedDisplay::display.empty() || !platform::DisplayAvailable())
        GTEST_SKIP() << "no Xvfb and xcompmgr";
    // The compositor takes its selection shortly after it starts.
    if (!platform::PumpUntil([] { return Composited(); }, 10000)) GTEST_SKIP() << "no compositor";
    ASSERT_TRUE(CWndShadow::InitializeShadows(nullptr));
    EXPECT_FALSE(CWndShadow::InitializeShadows(nullptr));

    TestDlg dialog(622, 405);
    HWND hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    CWndShadow shadow;
    shadow.Attach(hwnd);
    HWND shadowWindow = shadow.ShadowWindow();
    ASSERT_TRUE(IsWindow(shadowWindow));
    EXPECT_TRUE(IsWindowVisible(shadowWindow));
    EXPECT_EQ(GetWindowLongW(shadowWindow, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
              WS_EX_LAYERED | WS_EX_TRANSPARENT);
    RECT d{};
    GetWindowRect(hwnd, &d);
    RECT s = ShadowRect(shadow);
    EXPECT_EQ(s.left, d.left - 30);
    EXPECT_EQ(s.top, d.top - 30);
    EXPECT_EQ(s.right - s.left, 682);
    EXPECT_EQ(s.bottom - s.top, 465);

    MoveWindow(hwnd, 100, 80, 622, 405, FALSE);
    s = ShadowRect(shadow);
    EXPECT_EQ(s.left, 70);
    EXPECT_EQ(s.top, 50);

    // Growing (the options panel adds 175 pixels) waits for the next paint;
    // shrinking redraws at once.
    MoveWindow(hwnd, 100, 80, 622, 580, TRUE);
    EXPECT_TRUE(platform::PumpUntil([&] { return ShadowHeight(shadow) == 640; }, 5000));
    MoveWindow(hwnd, 100, 80, 622, 405, FALSE);
    EXPECT_EQ(ShadowHeight(shadow), 465);

    // Minimising and restoring, as the window system reports them.
    SendMessageW(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(IsWindowVisible(shadowWindow));
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(622, 405));
    EXPECT_TRUE(IsWindowVisible(shadowWindow));

    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(shadowWindow));
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(shadowWindow));

    // Composition turning on removes the shadow (the system draws its own).
    SendMessageW(hwnd, WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_FALSE(IsWindowVisible(shadowWindow));
    EXPECT_TRUE(shadow.GetStatus() & CWndShadow::kDisabledByComposition);

    // The dialog still works through the subclassed procedure.
    SendMessageW(hwnd, WM_COMMAND, 4000, 0);
    EXPECT_EQ(dialog.Commands().size(), 1u);

    DestroyWindow(hwnd);
    platform::PumpMessages();
    EXPECT_FALSE(IsWindow(shadowWindow));
}

TEST(CompositedShadowTest, AShadowGoneBeforeItsDialogLeavesTheDialogWorking) {
    if (CompositedDisplay::display.empty() || !platform::DisplayAvailable())
        GTEST_SKIP() << "no Xvfb and xcompmgr";
    if (!platform::PumpUntil([] { return Composited(); }, 10000)) GTEST_SKIP() << "no compositor";
    CWndShadow::InitializeShadows(nullptr);
    TestDlg dialog(300, 200);
    HWND hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    LONG_PTR ownProc = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    HWND shadowWindow = nullptr;
    {
        CWndShadow shadow;
        shadow.Attach(hwnd);
        shadowWindow = shadow.ShadowWindow();
        EXPECT_NE(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), ownProc);
    }
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), ownProc);
    EXPECT_FALSE(IsWindow(shadowWindow));
    MoveWindow(hwnd, 50, 50, 300, 200, TRUE);
    SendMessageW(hwnd, WM_COMMAND, 4001, 0);
    EXPECT_EQ(dialog.Commands().size(), 1u);
    DestroyWindow(hwnd);
    platform::PumpMessages();
}

}  // namespace
