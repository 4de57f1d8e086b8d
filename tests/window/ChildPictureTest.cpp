// A window's picture shows its native child windows over the back buffer; taken on
// another thread while no main loop runs (a program at its end), it comes at once,
// without them.
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Puts a native edit control into this rectangle of a dialog and counts dark pixels there to tell
// whether a picture contains it. One test sets GetWindowPicture against the back buffer from
// GetWindowPixels; the other calls it from a worker while the main thread only sleeps. Both first
// pump until the control's text shows, so a later count of zero means it was left out and not that
// it was still undrawn.
const RECT kField{20, 30, 320, 56};

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Counts pixels whose red, green and blue are all below 0x80: 0x404040 counts, 0x40FF40 does not.
// Right and bottom are exclusive, and the rectangle must lie inside the picture.
int InkIn(const std::vector<uint32_t>& pixels, int width, const RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++count;
        }
    return count;
}

class ChildPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
        hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, PlainDialog, 0);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        // The call takes a size rather than corners, so the field becomes 300 by 26 pixels.
        HWND edit = CreateWindowExW(0, L"edit", L"/opt/Clipvane",
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, kField.left,
                                    kField.top, kField.right - kField.left,
                                    kField.bottom - kField.top, hwnd, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed creation, when there is no window.
        if (hwnd) DestroyWindow(hwnd);
        platform::PumpMessages();
    }
    HWND hwnd = nullptr;
};

TEST_F(ChildPictureTest, ThePictureShowsTheEditChildWhichTheBackBufferLacks) {
    std::vector<uint32_t> picture, buffer;
    int width = 0, height = 0;
    EXPECT_TRUE(platform::PumpUntil(
        [&] {
            return platform::GetWindowPicture(hwnd, picture, width, height) &&
                   InkIn(picture, width, kField) > 40;
        },
        10000));
    ASSERT_TRUE(platform::GetWindowPixels(hwnd, buffer, width, height));
    EXPECT_EQ(InkIn(buffer, width, kField), 0);
}

TEST_F(ChildPictureTest, APictureTakenWhileNoLoopRunsComesAtOnceWithoutTheChildren) {
    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::PumpUntil(
        [&] {
            return platform::GetWindowPicture(hwnd, picture, width, height) &&
                   InkIn(picture, width, kField) > 40;
        },
        10000));
    // The main thread waits here without running its loop, as at a program's end.
    std::atomic<bool> taken{false};
    // A plain bool is enough, since it is read only after join.
    bool ok = false;
    std::thread worker([&] {
        ok = platform::GetWindowPicture(hwnd, picture, width, height);
        taken.store(true);
    });
    // Sleeps instead of pumping, because pumping would serve a picture that waits for the main
    // loop and hide the fault.
    for (int waited = 0; waited < 10000 && !taken.load(); waited += 10) Sleep(10);
    EXPECT_TRUE(taken.load()) << "the picture waited for the main loop";
    platform::PumpUntil([&] { return taken.load(); }, 10000);  // frees a waiting worker
    worker.join();
    EXPECT_TRUE(ok);
    // The same vector held the control's ink before, so zero also shows that it was filled anew.
    EXPECT_EQ(InkIn(picture, width, kField), 0);
}

}  // namespace
