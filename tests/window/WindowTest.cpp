// Windows, messages and dialogs of the stand-in on a real display: calls from other
// threads, timers, modal loops, the edit child and the folder browser.
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs window calls from the main thread and from workers, and checks that the dialog procedure
// runs on the main thread. RecordingDialog leaves its traces in these globals, which SetUp resets
// before each test. Workers that send a message or open a modal dialog block until the main thread
// serves them, so a test has to pump with PumpUntil before it joins such a worker. Later tests
// cover controls, geometry, the folder browser, layered windows and icons.
std::thread::id mainThread;
// Not atomic, so it relies on the dialog procedure running on the main thread, where the tests
// also read and clear it.
std::vector<UINT> received;
std::atomic<int> timerTicks{0};
std::atomic<bool> sawOtherThread{false};
std::atomic<HWND> lastDialog{nullptr};

// Gives each message a result that a test can predict, and returns FALSE for the rest so that
// default processing takes them.
INT_PTR CALLBACK RecordingDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::this_thread::get_id() != mainThread) sawOtherThread.store(true);
    switch (message) {
        case WM_INITDIALOG:
            received.push_back(message);
            lastDialog.store(hwnd);
            return TRUE;
        case WM_APP:
            received.push_back(message);
            // A dialog procedure's return value only says that the message was handled. What
            // SendMessageW returns has to be stored here: a wParam of 21 gives 42.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, static_cast<LONG_PTR>(wParam * 2));
            return TRUE;
        case WM_APP + 1:
            // Adding wParam gives each post its own value, so the recorded list shows their order:
            // a wParam of 3 is stored as WM_APP + 4.
            received.push_back(static_cast<UINT>(WM_APP + 1 + wParam));
            return TRUE;
        case WM_TIMER:
            timerTicks.fetch_add(1);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) EndDialog(hwnd, 1234);
            if (LOWORD(wParam) == IDOK) EndDialog(hwnd, static_cast<INT_PTR>(lParam));
            return TRUE;
    }
    return FALSE;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
        // The test body runs on the same thread as SetUp, and that thread does the pumping.
        mainThread = std::this_thread::get_id();
        received.clear();
        timerTicks.store(0);
        sawOtherThread.store(false);
        lastDialog.store(nullptr);
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        platform::PumpMessages();
    }
    // Keeps the handle in the fixture so that TearDown destroys the window even when an assertion
    // ends the test early.
    HWND Open() {
        hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, RecordingDialog, 0);
        return hwnd;
    }
    HWND hwnd = nullptr;
};

TEST_F(WindowTest, SendFromAWorkerRunsOnTheMainThreadAndWaitsForTheResult) {
    ASSERT_NE(Open(), nullptr);
    // Zero means no answer yet, which works because the expected result is not zero.
    std::atomic<LRESULT> result{0};
    std::thread worker([&] { result.store(SendMessageW(hwnd, WM_APP, 21, 0)); });
    // The worker is blocked inside SendMessageW until this thread handles the message, so joining
    // it first would deadlock.
    EXPECT_TRUE(platform::PumpUntil([&] { return result.load() != 0; }, 10000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_FALSE(sawOtherThread.load());
}

TEST_F(WindowTest, PostedMessagesArriveInOrderOnTheMainThread) {
    ASSERT_NE(Open(), nullptr);
    std::thread worker([&] {
        for (WPARAM i = 0; i < 5; ++i) PostMessageW(hwnd, WM_APP + 1, i, 0);
    });
    // Posting does not wait for the receiver, so the worker can be joined before anything is
    // pumped.
    worker.join();
    // Six entries are the WM_INITDIALOG recorded while opening, plus the five posts.
    EXPECT_TRUE(platform::PumpUntil([&] { return received.size() >= 6; }, 10000));
    std::vector<UINT> expected{WM_INITDIALOG};
    for (UINT i = 0; i < 5; ++i) expected.push_back(WM_APP + 1 + i);
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(sawOtherThread.load());
    // No window has this handle, so the post must be refused.
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(12345), WM_APP, 0, 0));
}

TEST_F(WindowTest, TimersSetFromAWorkerTickUntilKilled) {
    ASSERT_NE(Open(), nullptr);
    // Joined without pumping, so SetTimer has to return without help from the main loop. The same
    // goes for KillTimer below.
    std::thread([&] { SetTimer(hwnd, 1, 20, nullptr); }).join();
    EXPECT_TRUE(platform::PumpUntil([&] { return timerTicks.load() >= 3; }, 10000));
    std::thread([&] { KillTimer(hwnd, 1); }).join();
    // Lets ticks that were already under way arrive before the count is taken. The 150 ms after it
    // would hold about seven ticks of 20 ms if the timer still ran.
    platform::PumpUntil([] { return false; }, 50);
    int after = timerTicks.load();
    platform::PumpUntil([] { return false; }, 150);
    EXPECT_EQ(timerTicks.load(), after);
    EXPECT_FALSE(sawOtherThread.load());
}

TEST_F(WindowTest, AModalDialogOfAWorkerRunsOnTheMainThreadAndReturnsItsResult) {
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result.store(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, RecordingDialog, 0));
        done.store(true);
    });
    // The main thread runs the modal loop inside its pump; a third thread closes the
    // dialog once it is up (default processing turns the close into Cancel).
    std::atomic<HWND> dialog{nullptr};
    std::thread closer([&] {
        // WM_INITDIALOG publishes the handle. The wait is bounded at about 10 seconds, so a dialog
        // that never opens cannot hang this thread.
        for (int i = 0; i < 1000 && lastDialog.load() == nullptr; ++i) Sleep(10);
        dialog.store(lastDialog.load());
        EXPECT_TRUE(IsWindowVisible(dialog.load()));
        // The close becomes an IDCANCEL command, which RecordingDialog answers by ending the
        // dialog with 1234.
        PostMessageW(dialog.load(), WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    closer.join();
    EXPECT_FALSE(IsWindow(dialog.load()));
    EXPECT_EQ(result.load(), 1234);
    EXPECT_FALSE(sawOtherThread.load());
}

TEST_F(WindowTest, NestedModalDialogsEndInsideOut) {
    ASSERT_NE(Open(), nullptr);
    HWND owner = hwnd;
    std::vector<INT_PTR> results;
    // The outer dialog opens the inner one from its command; each ends with the
    // lParam of its IDOK command.
    struct Step {
        static INT_PTR CALLBACK Outer(HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_INITDIALOG) {
                // Posted rather than handled here, so that the outer dialog finishes its
                // initialisation before the inner one opens.
                PostMessageW(h, WM_APP, 0, 0);
                return TRUE;
            }
            if (m == WM_APP) {
                // Blocks in the inner dialog's own message loop and returns only after Inner has
                // ended it with 7.
                INT_PTR inner = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(173), h, Inner, 0);
                EXPECT_TRUE(IsWindowEnabled(h) == FALSE || inner == 7);
                // Multiplying the inner result shows that it arrived before the outer dialog
                // ended: 7 becomes 70.
                EndDialog(h, inner * 10);
                return TRUE;
            }
            return FALSE;
        }
        static INT_PTR CALLBACK Inner(HWND h, UINT m, WPARAM, LPARAM) {
            if (m == WM_INITDIALOG) {
                PostMessageW(h, WM_COMMAND, IDOK, 0);
                return TRUE;
            }
            if (m == WM_COMMAND) {
                EXPECT_FALSE(IsWindowEnabled(GetParent(h)));  // the owner is disabled while modal
                EndDialog(h, 7);
                return TRUE;
            }
            return FALSE;
        }
    };
    INT_PTR outer = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(173), owner, Step::Outer, 0);
    EXPECT_EQ(outer, 70);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(WindowTest, TheEditChildKeepsItsTextFontAndFormattingRectangle) {
    ASSERT_NE(Open(), nullptr);
    // For a child window the menu argument carries the control's id, which GetDlgItem looks up
    // below.
    HWND edit = CreateWindowExW(
        0, L"edit", L"/opt/Clipvane", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 44, 100,
        505, 26, hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(1618)), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), hwnd);
    EXPECT_EQ(GetDlgItem(hwnd, 1618), edit);
    wchar_t text[64] = {};
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(GetWindowTextW(edit, text, 64), 13);
    EXPECT_STREQ(text, L"/opt/Clipvane");
    received.clear();
    std::atomic<bool> set{false};
    std::thread setter([&] {
        // Eleven ASCII characters and two Chinese ones make 13, so lengths count wide characters
        // and not encoded bytes.
        SetWindowTextW(edit, L"/home/user/\u5b89\u88c5");
        set.store(true);
    });
    // Keeps pumping while the other thread sets the text, since that call may need the main thread
    // to finish.
    EXPECT_TRUE(platform::PumpUntil([&] { return set.load(); }, 10000));
    setter.join();
    EXPECT_EQ(GetWindowTextLengthW(edit), 13);
    GetWindowTextW(edit, text, 64);
    EXPECT_STREQ(text, L"/home/user/\u5b89\u88c5");
    // Six slots hold five characters and the terminating zero.
    EXPECT_EQ(GetWindowTextW(edit, text, 6), 5);  // cut to the buffer
    EXPECT_STREQ(text, L"/home");
    // A negative height asks for a character height of 14 rather than a cell height.
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             L"\u5fae\u8f6f\u96c5\u9ed1");
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);
    RECT format{4, 1, 505, 26}, back{};
    SendMessageW(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_TRUE(EqualRect(&format, &back));
    RECT r{};
    GetWindowRect(edit, &r);
    RECT owner{};
    GetWindowRect(hwnd, &owner);
    // The child's position counts from the parent's client area. It can be added to the window's
    // corner because this dialog has no frame.
    EXPECT_EQ(r.left, owner.left + 44);
    EXPECT_EQ(r.top, owner.top + 100);
    EnableWindow(edit, FALSE);
    EXPECT_FALSE(IsWindowEnabled(edit));
    ShowWindow(edit, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(edit));
    DestroyWindow(hwnd);
    hwnd = nullptr;
    EXPECT_FALSE(IsWindow(edit));  // children go with their dialog
    // The control does not own the font it was given, so the test deletes it, and only after the
    // control is gone.
    DeleteObject(font);
}

TEST_F(WindowTest, MovingAndSizingReportsMoveAndSize) {
    ASSERT_NE(Open(), nullptr);
    MoveWindow(hwnd, 100, 120, 622, 405, FALSE);
    // SWP_NOMOVE makes the two zeros ignored: the corner stays at 100, 120 while the height goes
    // from 405 to 580.
    SetWindowPos(hwnd, nullptr, 0, 0, 622, 580, SWP_NOMOVE | SWP_NOZORDER);
    RECT r{}, client{};
    GetWindowRect(hwnd, &r);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.bottom - r.top, 580);
    // The client area equals the full window size, so there is no border or caption to subtract.
    EXPECT_EQ(client.right, 622);
    EXPECT_EQ(client.bottom, 580);
    POINT p{5, 6};
    ClientToScreen(hwnd, &p);
    // The client point is offset by the window's corner: 100 + 5 and 120 + 6.
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 126);
    // The back buffer follows the client size.
    ShowWindow(hwnd, SW_SHOW);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(platform::GetWindowPixels(hwnd, pixels, width, height));
    EXPECT_EQ(width, 622);
    EXPECT_EQ(height, 580);
}

TEST_F(WindowTest, TheFolderBrowserPreselectsWhatItsCallbackAsks) {
    struct Callback {
        static int CALLBACK Select(HWND browser, UINT message, LPARAM, LPARAM data) {
            // TRUE says that data is a path string and not an item list. It is the pointer placed
            // in info.lParam, so that string must outlive the call.
            if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
            return 0;
        }
    };
    const wchar_t* start = L"/tmp";
    BROWSEINFOW info{};
    info.lpszTitle = L"Select a folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = Callback::Select;
    info.lParam = reinterpret_cast<LPARAM>(start);
    {
        // With this value the browser returns the folder that the callback selected. The block
        // ends the setting before the next one is made.
        testsupport::ScopedEnv choose("WIN32_STANDIN_BROWSE_FOLDER", "*");
        PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
        ASSERT_NE(list, nullptr);
        wchar_t path[MAX_PATH];
        ASSERT_TRUE(SHGetPathFromIDListW(list, path));
        EXPECT_STREQ(path, L"/tmp");
        // The caller owns the returned item list and has to free it.
        CoTaskMemFree(list);
    }
    testsupport::ScopedEnv cancel("WIN32_STANDIN_BROWSE_FOLDER", "");
    // A null list is how SHBrowseForFolderW reports that no folder was chosen.
    EXPECT_EQ(SHBrowseForFolderW(&info), nullptr);
}

TEST_F(WindowTest, LayeredWindowsNeedACompositor) {
    BOOL composited = TRUE;
    ASSERT_EQ(DwmIsCompositionEnabled(&composited), S_OK);
    // Looked up by name at run time, because the export is present only when composition is on.
    FARPROC update = GetProcAddress(LoadLibraryW(L"USER32.DLL"), "UpdateLayeredWindow");
    EXPECT_EQ(update != nullptr, composited != FALSE);
    if (!composited) {
        HWND layered =
            CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, L"ShadowTest", L"", WS_POPUPWINDOW,
                            0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(layered, nullptr);  // the class is not registered
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof(cls);
        cls.lpfnWndProc = DefWindowProcW;
        cls.lpszClassName = L"ShadowTest";
        ASSERT_NE(RegisterClassExW(&cls), 0);
        layered = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, L"ShadowTest", L"",
                                  WS_POPUPWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(layered, nullptr);
        // The window itself can be created without a compositor; it is the update that must fail.
        EXPECT_FALSE(UpdateLayeredWindow(layered, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                         nullptr, ULW_ALPHA));
        DestroyWindow(layered);
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        UnregisterClassW(L"ShadowTest", nullptr);
    }
}

}  // namespace

namespace {

TEST_F(WindowTest, TheWindowIconComesFromTheResourceTable) {
    ASSERT_NE(Open(), nullptr);
    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(107));
    ASSERT_NE(icon, nullptr);
    // An id missing from the resource table gives null rather than some default icon.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(4711)), nullptr);
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetWindowTextW(hwnd, L"Clipvane Installer");
    wchar_t title[64];
    GetWindowTextW(hwnd, title, 64);
    EXPECT_STREQ(title, L"Clipvane Installer");
    EXPECT_TRUE(DestroyIcon(icon));
}

// Icons from LoadIconW are shared, as their callers never destroy them: every call gives the
// same icon, which outlives DestroyIcon. LoadImageW gives the caller its own.
TEST_F(WindowTest, LoadIconSharesOneIconPerResource) {
    HICON shared = LoadIconW(nullptr, MAKEINTRESOURCEW(107));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(107)), shared);
    EXPECT_TRUE(DestroyIcon(shared));
    // Still the same handle after DestroyIcon, so one caller's cleanup cannot take the icon from
    // another.
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(107)), shared);

    // Without LR_SHARED the caller gets a separate icon that it must destroy itself.
    HANDLE own = LoadImageW(nullptr, MAKEINTRESOURCEW(107), IMAGE_ICON, 0, 0, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(own)));
    // The first call really freed this icon, so the second finds no valid handle, unlike with the
    // shared one.
    EXPECT_FALSE(DestroyIcon(static_cast<HICON>(own)));
}

}  // namespace
