// TrackMouseEvent on a real window: the real pointer (moved by xdotool) leaving the
// window gives one WM_MOUSELEAVE per request, even when it jumps out with no move in
// between; a cancelled request gives none; requests outside the subset are refused.
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"

#include "tests/support/PointerLock.h"
#include "tests/support/XTool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

// Far from the window at the top-left corner and from windows centred on the screen.
constexpr int kFarX = 1200, kFarY = 1000;

enum class Arming { EveryMove, FirstMoveOnly, ArmThenCancel };

Arming arming = Arming::EveryMove;
int moves = 0;
int leaves = 0;
bool armed = false;

bool Track(HWND hwnd, DWORD flags) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), flags, hwnd, HOVER_DEFAULT};
    return TrackMouseEvent(&track) != FALSE;
}

INT_PTR CALLBACK TrackingDialog(HWND hwnd, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_MOUSEMOVE:
            ++moves;
            if (arming == Arming::EveryMove || !armed) {
                armed = true;
                Track(hwnd, TME_LEAVE);
                if (arming == Arming::ArmThenCancel) Track(hwnd, TME_LEAVE | TME_CANCEL);
            }
            return TRUE;
        case WM_MOUSELEAVE:
            ++leaves;
            return TRUE;
    }
    return FALSE;
}

class MouseLeaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
        moves = leaves = 0;
        armed = false;
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        platform::PumpMessages();
    }

    // The window at the screen's top-left corner, away from the centred windows of
    // tests that may share the display.
    void Open(Arming how) {
        arming = how;
        hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, TrackingDialog, 0);
        ASSERT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        MoveWindow(hwnd, 0, 0, 480, 225, TRUE);
        platform::PumpUntil([] { return false; }, 300);
    }

    // Moves the real pointer while this (main) thread pumps the window's events.
    bool PointerTo(int x, int y) {
        std::atomic<bool> done{false}, moved{false};
        std::thread input([&] {
            moved.store(testsupport::MovePointer(x, y));
            done.store(true);
        });
        platform::PumpUntil([&] { return done.load(); }, 20000);
        input.join();
        platform::PumpUntil([] { return false; }, 100);
        return moved.load();
    }

    // In and straight out to a point far from the window, twice.
    bool InAndOutTwice() {
        for (int round = 0; round < 2; ++round) {
            if (!PointerTo(100 + round * 20, 80)) return false;
            if (!PointerTo(kFarX, kFarY)) return false;
        }
        return true;
    }

    HWND hwnd = nullptr;
};

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

TEST_F(MouseLeaveTest, EachRequestGivesOneLeaveWhenThePointerJumpsOut) {
    testsupport::PointerLock pointer;
    if (!HaveXdotool()) GTEST_SKIP() << "no xdotool";
    struct Case {
        Arming arming;
        int leaves;
    } cases[] = {{Arming::EveryMove, 2}, {Arming::FirstMoveOnly, 1}, {Arming::ArmThenCancel, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.arming));
        ASSERT_TRUE(PointerTo(kFarX, kFarY));
        moves = leaves = 0;
        armed = false;
        Open(c.arming);
        ASSERT_TRUE(InAndOutTwice());
        EXPECT_GE(moves, 2);
        EXPECT_TRUE(platform::PumpUntil([&] { return leaves >= c.leaves; }, 2000));
        platform::PumpUntil([] { return false; }, 200);
        EXPECT_EQ(leaves, c.leaves);
        DestroyWindow(hwnd);
        hwnd = nullptr;
        platform::PumpMessages();
    }
}

TEST_F(MouseLeaveTest, RequestsOutsideTheSubsetAreRefused) {
    Open(Arming::EveryMove);
    TRACKMOUSEEVENT wrongSize{sizeof(TRACKMOUSEEVENT) - 1, TME_LEAVE, hwnd, HOVER_DEFAULT};
    SetLastError(0);
    EXPECT_FALSE(TrackMouseEvent(&wrongSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Track(hwnd, TME_HOVER));
    EXPECT_FALSE(Track(hwnd, TME_LEAVE | TME_NONCLIENT));
    EXPECT_FALSE(Track(nullptr, TME_LEAVE));
    EXPECT_FALSE(TrackMouseEvent(nullptr));
    EXPECT_TRUE(Track(hwnd, TME_LEAVE));
    EXPECT_TRUE(Track(hwnd, TME_LEAVE | TME_CANCEL));
}

}  // namespace
