// The skinned dialog base and the button state machine on real windows, driven by
// mouse messages as the window system delivers them.
#include "tests/skin/SkinTestDialog.h"

#include "tests/support/PointerLock.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <thread>

using namespace skintest;

namespace {

// Records what reaches the dialog window's procedure, via subclassing.
std::vector<std::pair<WPARAM, LPARAM>> captionPresses;
// One slot is enough while a single window is subclassed at a time. Subclassing the same window
// twice would store RecordingProc here and make it call itself without end.
WNDPROC previousProc = nullptr;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The press is noted first and then still forwarded, so the dialog behaves as it would without
    // the recorder.
    if (message == WM_NCLBUTTONDOWN) captionPresses.emplace_back(wParam, lParam);
    return CallWindowProcW(previousProc, hwnd, message, wParam, lParam);
}

void Subclass(HWND hwnd) {
    // Presses left from an earlier window are dropped, so a test that loops can expect an exact
    // count in each pass.
    captionPresses.clear();
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc)));
}

struct Buttons {
    ProbeButton* first = nullptr;
    ProbeButton* second = nullptr;
};

// Both buttons span y 10 to 42, the first x 10 to 110 and the second x 130 to 230. Hence (20, 20)
// hits the first, (150, 20) the second and (300, 150) neither. The buttons need the owner's window
// handle, so this is called from the dialog's build callback.
Buttons AddTwoButtons(TestDlg& dialog) {
    Buttons b;
    HWND owner = dialog.GetHwnd();
    b.first = dialog.controls.AddRouted(new ProbeButton(owner, 10, 10, 110, 42));
    b.first->SetId(1629);
    b.second = dialog.controls.AddRouted(new ProbeButton(owner, 130, 10, 230, 42));
    b.second->SetId(1630);
    return b;
}

class SkinDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs and then finds
        // a null hwnd.
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    }
    void TearDown() override {
        // This also covers a test that returned early from a failed ASSERT. A test that destroys
        // its own window must set hwnd to null, or the handle would be destroyed twice.
        if (hwnd) DestroyWindow(hwnd);
        platform::PumpMessages();
    }
    HWND hwnd = nullptr;
};

TEST_F(SkinDialogTest, DesignSizeIsScaledByTheDpiAndTheWindowCentred) {
    struct Case {
        const char* dpi;
        // The expected size is the design size times dpi / 96 with the fraction dropped: 225 * 120
        // / 96 = 281.25 gives 281, and 405 * 144 / 96 = 607.5 gives 607, not 608.
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {"96", 480, 225, 480, 225}, {"120", 480, 225, 600, 281}, {"144", 622, 405, 933, 607}};
    for (const auto& c : cases) {
        // The value has to be in place before the dialog is constructed and opened, because the
        // window already has its scaled size when Open returns.
        testsupport::ScopedEnv dpi("WIN32_STANDIN_DPI", c.dpi);
        TestDlg dialog(c.width, c.height);
        hwnd = Open(dialog);
        ASSERT_NE(hwnd, nullptr);
        RECT r{};
        GetWindowRect(hwnd, &r);
        int screenWidth = GetSystemMetrics(SM_CXSCREEN),
            screenHeight = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(r.right - r.left, c.expectedWidth) << c.dpi;
        EXPECT_EQ(r.bottom - r.top, c.expectedHeight) << c.dpi;
        EXPECT_EQ(r.left, (screenWidth - c.expectedWidth) / 2) << c.dpi;
        EXPECT_EQ(r.top, (screenHeight - c.expectedHeight) / 2) << c.dpi;
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
}

TEST_F(SkinDialogTest, WithoutDesignSizeTheTemplateSizeIsKeptAndCentred) {
    TestDlg dialog(0, 0);
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A horizontal dialog unit is a quarter of the average character width, so 6 pixels per
    // character give 320 * 6 / 4 = 480.
    EXPECT_EQ(r.right - r.left, 480);  // 320 dialog units of the 8-point dialog font
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
}

TEST_F(SkinDialogTest, PressDragOffAndReleaseOutsideSendsNothing) {
    TestDlg dialog(480, 225);
    Buttons b;
    // The callback fills b while Open runs, which is why b can be read right after it. It captures
    // b by reference, so b must outlive the call.
    dialog.build = [&](TestDlg& d) { b = AddTwoButtons(d); };
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    // SendMessageW returns only after the window procedure has handled the message, so state and
    // capture can be checked on the next line without pumping.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
    EXPECT_EQ(GetCapture(), hwnd);  // the button took the press
    // The states these tests expect are 0 at rest, 1 hovered, 2 pressed and 3 disabled.
    EXPECT_EQ(b.first->State(), 2);
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(300, 150));
    EXPECT_EQ(b.first->State(), 0);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(300, 150));
    EXPECT_TRUE(dialog.Commands().empty());
    EXPECT_EQ(b.first->State(), 0);
    EXPECT_FALSE(b.first->Pressed());
    // Capture must be given up on release even when no command was sent, or the dialog would go on
    // receiving the mouse input of other windows.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinDialogTest, ClickSendsTheCommandAndLeavesTheButtonHovered) {
    TestDlg dialog(480, 225);
    Buttons b;
    dialog.build = [&](TestDlg& d) { b = AddTwoButtons(d); };
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(20, 20));
    EXPECT_EQ(b.first->State(), 1);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
    // Dragging within the button keeps it pressed; the corner pixel counts as inside.
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(110, 42));
    EXPECT_EQ(b.first->State(), 2);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(110, 42));
    auto commands = dialog.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, 1629u);
    // With no group id set here, the button's id travels in wParam and lParam stays zero.
    EXPECT_EQ(commands[0].second, 0);
    // The cursor is still over the button after the release, so it returns to hovered and not to
    // rest.
    EXPECT_EQ(b.first->State(), 1);
}

TEST_F(SkinDialogTest, ThePressFollowsTheCursorToAnotherButton) {
    TestDlg dialog(480, 225);
    Buttons b;
    dialog.build = [&](TestDlg& d) { b = AddTwoButtons(d); };
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(20, 20));
    // The mouse button stays down during this move. The first button gives up the press and the
    // second takes it without a new button-down message, so the release sends 1630 and not 1629.
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, Point(150, 20));
    EXPECT_EQ(b.first->State(), 0);
    EXPECT_EQ(b.second->State(), 2);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(150, 20));
    auto commands = dialog.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, 1630u);
}

TEST_F(SkinDialogTest, GroupIdsSelectTheCommandParameters) {
    // A group id of -1 means no group: the id goes in wParam. Otherwise the group goes in wParam
    // and the id moves to lParam. The row with group 0 shows that zero is a real group and not
    // another way to say none.
    struct Case {
        int groupId, id;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {{2000, 2003, 2000, 2003}, {-1, 2003, 2003, 0}, {0, 7, 0, 7}};
    for (const auto& c : cases) {
        TestDlg dialog(480, 225);
        dialog.build = [&](TestDlg& d) {
            auto* button = d.controls.AddRouted(new ButtonCtrlEx(d.GetHwnd(), 10, 10, 110, 42));
            button->SetGroupId(c.groupId);
            button->SetId(c.id);
        };
        hwnd = Open(dialog);
        ASSERT_NE(hwnd, nullptr);
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(50, 20));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(50, 20));
        auto commands = dialog.Commands();
        ASSERT_EQ(commands.size(), 1u) << c.groupId;
        EXPECT_EQ(commands[0].first, c.wParam) << c.groupId;
        EXPECT_EQ(commands[0].second, c.lParam) << c.groupId;
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
}

TEST_F(SkinDialogTest, APressOnTheBackgroundOrOnAHiddenOrDisabledButtonMovesTheWindow) {
    // kEnabled is the counter-check: it presses the same point as kHidden and kDisabled, so their
    // different outcome comes from the button's condition and not from the position.
    enum Kind { kBackground, kHidden, kDisabled, kEnabled };
    for (Kind kind : {kBackground, kHidden, kDisabled, kEnabled}) {
        TestDlg dialog(480, 225);
        ProbeButton* button = nullptr;
        dialog.build = [&](TestDlg& d) {
            button = d.controls.AddRouted(new ProbeButton(d.GetHwnd(), 10, 10, 110, 42));
            button->SetId(1629);
            if (kind == kHidden) button->SetVisible(false);
            if (kind == kDisabled) button->SetEnabled(false);
        };
        hwnd = Open(dialog);
        ASSERT_NE(hwnd, nullptr);
        Subclass(hwnd);
        int x = kind == kBackground ? 300 : 20, y = kind == kBackground ? 150 : 20;
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
        // Capture has to be read between press and release, since the release drops it.
        bool taken = GetCapture() == hwnd;
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, y));
        RECT r{};
        GetWindowRect(hwnd, &r);
        if (kind == kEnabled) {
            EXPECT_TRUE(taken);
            EXPECT_TRUE(captionPresses.empty());
            EXPECT_EQ(dialog.Commands().size(), 1u);
        } else {
            EXPECT_FALSE(taken) << kind;
            ASSERT_EQ(captionPresses.size(), 1u) << kind;
            EXPECT_EQ(captionPresses[0].first, static_cast<WPARAM>(HTCAPTION));
            // A caption press carries screen coordinates, so client point (20, 20) must arrive as
            // the window's corner plus (20, 20). This also relies on the client area starting at
            // the window's corner, with no frame in between.
            EXPECT_EQ(GET_X_LPARAM(captionPresses[0].second), r.left + x);
            EXPECT_EQ(GET_Y_LPARAM(captionPresses[0].second), r.top + y);
            EXPECT_TRUE(dialog.Commands().empty());
            // The press and release must leave a disabled button in its disabled state.
            if (kind == kDisabled) {
                EXPECT_EQ(button->State(), 3);
            }
        }
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
}

// Runs a modal dialog that receives the message once its loop runs; a timer ends
// it with kGaveUp if the message did not.
INT_PTR RunModal(TestDlg& dialog, UINT message, WPARAM wParam) {
    // The message and its parameter are captured by copy, so the callback does not depend on this
    // function's locals.
    dialog.afterInit = [=](TestDlg& d) {
        // Posting leaves the message in the queue until the modal loop fetches it. Timer messages
        // are fetched only when no posted message waits, so the give-up timer cannot overtake it.
        PostMessageW(d.GetHwnd(), message, wParam, 0);
        SetTimer(d.GetHwnd(), kGiveUpTimer, 150, nullptr);
    };
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, TestDlg::Proc, 0);
}

TEST_F(SkinDialogTest, CloseCommandsDecideWhetherOkAndCancelEndTheDialog) {
    struct Case {
        // These are bit flags: with 1, Cancel ends the dialog but OK does not, and OK ends it once
        // 2 is added to make 3.
        unsigned closeCommands;
        UINT message;
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {3, WM_COMMAND, IDOK, true},
        {3, WM_COMMAND, IDCANCEL, true},
        {1, WM_COMMAND, IDOK, false},
        {1, WM_COMMAND, IDCANCEL, true},
        {2, WM_COMMAND, IDCANCEL, false},
        {0, WM_COMMAND, IDOK, false},
        {3, kPressKeyMessage, VK_ESCAPE, true},
        {3, kPressKeyMessage, VK_RETURN, true},
        {0, kPressKeyMessage, VK_ESCAPE, false},
        {0, kPressKeyMessage, VK_RETURN, false},
        {3, WM_CLOSE, 0, true},  // default dialog processing turns a close into Cancel
        {0, WM_CLOSE, 0, false},
    };
    for (const auto& c : cases) {
        TestDlg dialog(480, 225, c.closeCommands);
        INT_PTR result = RunModal(dialog, c.message, c.wParam);
        // A dialog ended by OK or Cancel returns 0 for both, so kGaveUp must differ from 0 to tell
        // the outcomes apart.
        EXPECT_EQ(result, c.ends ? 0 : kGaveUp)
            << c.closeCommands << " " << c.message << " " << c.wParam;
        auto commands = dialog.Commands();
        // OK and Cancel are either consumed to end the dialog or passed on as an ordinary command,
        // never both.
        if (c.ends) {
            EXPECT_TRUE(commands.empty());
        } else {
            ASSERT_EQ(commands.size(), 1u);
            // Each input is reduced to the id it should produce: Escape and a close give IDCANCEL,
            // Return gives IDOK, and a WM_COMMAND row keeps its own id.
            WPARAM id = c.message == kPressKeyMessage
                            ? (c.wParam == VK_ESCAPE ? IDCANCEL : IDOK)
                            : (c.message == WM_CLOSE ? IDCANCEL : c.wParam);
            // The high word of a command's wParam can hold a notification code, so only the low
            // word is compared.
            EXPECT_EQ(LOWORD(commands[0].first), id);
        }
    }
}

TEST_F(SkinDialogTest, AWorkerPaintsWhileTheMainThreadHandlesInput) {
    TestDlg dialog(480, 225);
    Buttons b;
    dialog.background = RGB(10, 200, 30);
    HBITMAP images[3] = {LoadSkinBitmap(176), LoadSkinBitmap(174), LoadSkinBitmap(177)};
    dialog.build = [&](TestDlg& d) {
        b = AddTwoButtons(d);
        b.first->SetUseBitmap(1);
        b.first->SetStateBitmaps(images[0], images[1], images[2], nullptr);
        b.first->SetText(L"OK");
    };
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    std::atomic<bool> stop{false};
    // The worker calls OnPaint directly instead of waiting for WM_PAINT, so drawing overlaps the
    // input and control changes below. Use no ASSERT between here and the join: returning with the
    // thread still joinable would terminate the program.
    std::thread painter([&] {
        while (!stop.load()) {
            dialog.OnPaint();
            Sleep(1);
        }
    });
    for (int i = 0; i < 200; ++i) {
        int x = (i % 2) ? 20 : 300;
        SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(x, 20));
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, 20));
        SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, 20));
        // Controls change on this thread while the worker draws them.
        b.second->SetText((i % 2) ? L"odd" : L"even");
        b.second->SetVisible(i % 3 != 0);
        b.second->SetStateColors(i, i * 2, i * 3, i * 4);
        platform::PumpMessages();
    }
    stop.store(true);
    // The worker uses the dialog and its window, so it must have ended before the pixels are
    // checked and the window is destroyed.
    painter.join();
    // The 100 odd passes click the first button at x 20. The even ones press at x 300, right of
    // the second button's edge at 230, and so send no command.
    EXPECT_EQ(dialog.Commands().size(), 100u);
    EXPECT_GT(dialog.paints.load(), 0);
    // Moving the cursor off the buttons and painting once more makes the first button show its
    // normal image, whatever the worker drew last.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(300, 150));
    dialog.OnPaint();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::GetWindowPixels(hwnd, pixels, width, height));
    // Pixels are stored row by row as 0x00RRGGBB, so RGB(10, 200, 30) reads 0x0AC81E, although a
    // COLORREF keeps red in its lowest byte.
    EXPECT_EQ(pixels[static_cast<size_t>(150) * width + 300], 0x0AC81Eu);  // background
    EXPECT_EQ(pixels[static_cast<size_t>(12) * width + 12], 0xF18F04u);    // normal button image
    DestroyWindow(hwnd);
    hwnd = nullptr;
    // The test loaded these bitmaps and frees them only after the window that draws them is gone.
    for (HBITMAP image : images) DeleteObject(image);
}

TEST_F(SkinDialogTest, WmPaintComesAfterInvalidationAndTheBufferSavesAsPng) {
    TestDlg dialog(200, 100);
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(platform::PumpUntil([&] { return dialog.paints.load() > 0; }, 5000));
    int before = dialog.paints.load();
    // Windows merges invalidations that are still pending into one update, so two calls may give a
    // single paint. The check therefore asks for more paints than before and not for two.
    InvalidateRect(hwnd, nullptr, FALSE);
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_TRUE(platform::PumpUntil([&] { return dialog.paints.load() > before; }, 5000));
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::SaveWindowPng(hwnd, (dir / "window.png").c_str()));
    std::string png = testsupport::ReadFile(dir / "window.png");
    // The height field ends at byte 23, so the reads below need at least 24 bytes.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first; the width is at byte 16 and the height at
    // byte 20. The casts keep a byte such as 0xC8, the low byte of 200, from being sign-extended
    // to a negative number.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 200u);
    EXPECT_EQ(be32(20), 100u);
}

}  // namespace

namespace {

// Runs an xdotool command line against the test display while this thread pumps.
bool RealInput(const std::string& arguments) {
    // False means either that the tool is not installed or that its command failed.
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return false;
    std::atomic<bool> done{false};
    std::atomic<int> status{-1};
    // std::system blocks until the command ends, so it runs on its own thread while this one keeps
    // handling the messages the input causes.
    std::thread input([&] {
        // The status is stored before done, so whoever sees done set also sees the final status.
        status.store(std::system(("xdotool " + arguments).c_str()));
        done.store(true);
    });
    platform::PumpUntil([&] { return done.load(); }, 20000);
    input.join();
    // A condition that is never true makes this pump for the full 100 ms, which gives late input
    // events time to arrive.
    platform::PumpUntil([] { return false; }, 100);
    return status.load() == 0;
}

TEST_F(SkinDialogTest, RealMouseClicksAButtonAndDragsTheWindowByItsBackground) {
    // A display has one pointer, shared by the tests that run on it, so the lock is held for the
    // whole test body.
    testsupport::PointerLock pointer;
    TestDlg dialog(480, 225);
    Buttons b;
    dialog.build = [&](TestDlg& d) { b = AddTwoButtons(d); };
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    // Real input goes to the top-left corner of the screen, away from the centred
    // windows of tests that may run at the same time on the same display.
    MoveWindow(hwnd, 0, 0, 480, 225, TRUE);
    platform::PumpUntil([] { return false; }, 300);  // let the window map
    RECT before{};
    // The window's actual corner is read after the move, and the screen positions below are built
    // from it.
    GetWindowRect(hwnd, &before);
    std::string at = std::to_string(before.left + 50) + " " + std::to_string(before.top + 20);
    if (!RealInput("mousemove " + at + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1"))
        GTEST_SKIP() << "no xdotool";
    auto commands = dialog.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, 1629u);
    EXPECT_EQ(GetCapture(), nullptr);

    std::string from = std::to_string(before.left + 300) + " " + std::to_string(before.top + 150);
    std::string to = std::to_string(before.left + 340) + " " + std::to_string(before.top + 180);
    // The drag goes through a midpoint, (300, 150) to (320, 165) to (340, 180), so the window sees
    // movement while the button is held. The total is 40 right and 30 down.
    std::string mid = std::to_string(before.left + 320) + " " + std::to_string(before.top + 165);
    ASSERT_TRUE(RealInput("mousemove " + from + " sleep 0.1 mousedown 1 sleep 0.1 mousemove " +
                          mid + " sleep 0.1 mousemove " + to + " sleep 0.2 mouseup 1"));
    RECT after{};
    EXPECT_TRUE(platform::PumpUntil(
        [&] {
            GetWindowRect(hwnd, &after);
            return after.left - before.left == 40 && after.top - before.top == 30;
        },
        10000));
    // Repeating the comparison after the wait reports the actual distance when the window did not
    // arrive in time.
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    // The count is still the one from the earlier click, so dragging by the background sent no
    // command.
    EXPECT_EQ(dialog.Commands().size(), 1u);
}

}  // namespace
