// Page pictures of a real window: drawing the window's native children needs the main
// thread, so finishing the shots on it (as the program's exit does, after its message
// loop) must serve a picture in the making rather than wait for it.
#include "demo/DemoPageShots.h"
#include "platform/window/WindowSnapshot.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace testsupport;

TEST(DemoPageShotsWindowTest, FinishServesAPictureWaitingForTheMainThread) {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = L"DemoPageShotsTest";
    RegisterClassExW(&cls);
    HWND window = CreateWindowExW(0, L"DemoPageShotsTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 120,
                                  80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    TempDir dir;
    DemoPageShots shots(dir.Path(), std::chrono::milliseconds(0));
    shots.Request(window, 1);
    // This thread runs no message loop meanwhile: the picture stops at the hand-over.
    for (int i = 0; i < 3000 && shots.Attempted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(shots.Attempted(), 1);
    shots.Finish();
    EXPECT_EQ(shots.Saved(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "01-page1.png"));
    DestroyWindow(window);
}

// The finish page closes the window at once (the product starts, the close record goes to
// a server that answers at once): its picture, still settling, is taken as the window
// closes rather than dropped with it.
TEST(DemoPageShotsWindowTest, APictureStillSettlingIsTakenWhenTheWindowCloses) {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = L"DemoPageShotsClosingTest";
    RegisterClassExW(&cls);
    HWND window = CreateWindowExW(0, L"DemoPageShotsClosingTest", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                  120, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    TempDir dir;
    DemoPageShots shots(dir.Path(), std::chrono::milliseconds(600));
    shots.Request(window, 0);
    shots.Request(window, 2);
    const auto closing = std::chrono::steady_clock::now();
    shots.WindowClosing(window);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    printf("[ figures  ] the close waited %.2f s for the pictures\n", waited);
    DestroyWindow(window);
    shots.Finish();
    EXPECT_EQ(shots.Saved(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "01-page0.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "02-page2.png"));
}
