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

namespace {

// A small shown window of a class of its own.
HWND ShownWindow(const wchar_t* name) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = name;
    RegisterClassExW(&cls);
    return CreateWindowExW(0, name, L"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr,
                           nullptr, nullptr);
}

// A shown window and a folder for its pictures.
class DemoPageShotsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
        window = ShownWindow(L"DemoPageShotsTest");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window != nullptr) DestroyWindow(window);
    }

    HWND window = nullptr;
    TempDir dir;
};

}  // namespace

TEST_F(DemoPageShotsWindowTest, FinishServesAPictureWaitingForTheMainThread) {
    DemoPageShots shots(dir.Path(), std::chrono::milliseconds(0));
    shots.Request(window, 1);
    // This thread runs no message loop meanwhile: the picture stops at the hand-over.
    for (int i = 0; i < 3000 && shots.Attempted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(shots.Attempted(), 1);
    shots.Finish();
    EXPECT_EQ(shots.Saved(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "01-page1.png"));
}

// The finish page closes the window at once (the product starts, the close record goes to
// a server that answers at once): its picture, still settling, is taken as the window
// closes rather than dropped with it.
TEST_F(DemoPageShotsWindowTest, APictureStillSettlingIsTakenWhenTheWindowCloses) {
    DemoPageShots shots(dir.Path(), std::chrono::milliseconds(600));
    shots.Request(window, 0);
    shots.Request(window, 2);
    const auto closing = std::chrono::steady_clock::now();
    shots.WindowClosing(window);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    printf("[ figures  ] the close waited %.2f s for the pictures\n", waited);
    DestroyWindow(window);
    window = nullptr;
    shots.Finish();
    EXPECT_EQ(shots.Saved(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "01-page0.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "02-page2.png"));
}
