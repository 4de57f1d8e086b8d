// The skinned message boxes on real windows: the ids every way of closing gives, the
// button placement of a sized box, and boxes opened from worker threads.
#include "skin/SkinMessageBox.h"

#include "tests/skin/SkinTestDialog.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <thread>

using namespace skintest;

namespace {

enum class Kind { Message, Question, Sized };
enum class Way { Button1, Button2, CloseButton, Escape, Enter, CloseMessage };

int Show(Kind kind, HWND owner) {
    switch (kind) {
        case Kind::Message:
            return ShowMessageBox(owner, L"Notice", L"The download has finished.", L"OK");
        case Kind::Question:
            return ShowQuestionBox(owner, L"Question", L"Cancel the installation?", L"Yes", L"No");
        case Kind::Sized:
            return ShowQuestionBoxSized(owner, L"Question", L"Replace the installed version?",
                                        L"Yes", L"No", 600, 300);
    }
    return 0;
}

SIZE DesignSize(Kind kind) { return kind == Kind::Sized ? SIZE{600, 300} : SIZE{480, 225}; }

// Runs a box on a worker thread, the way a worker asks the user a question. The
// main thread runs the box's modal loop inside its pump, so the user's actions come
// from a third thread once the box is open.
struct BoxRun {
    std::atomic<bool> done{false};
    std::atomic<int> result{0};
};

HWND WaitForBox(HWND other = nullptr) {
    for (int i = 0; i < 2000; ++i) {
        HWND hwnd = SkinMessageBox::LiveWindow();
        if (hwnd != nullptr && hwnd != other) return hwnd;
        Sleep(5);
    }
    return nullptr;
}

template <typename Act>
int RunBox(Kind kind, HWND owner, Act act, BoxRun* run = nullptr) {
    BoxRun local;
    BoxRun& state = run ? *run : local;
    std::thread worker([&] {
        state.result.store(Show(kind, owner));
        state.done.store(true);
    });
    std::thread user([&] {
        HWND hwnd = WaitForBox();
        EXPECT_NE(hwnd, nullptr);
        if (hwnd) act(hwnd);
    });
    EXPECT_TRUE(platform::PumpUntil([&] { return state.done.load(); }, 20000));
    user.join();
    worker.join();
    return state.result.load();
}

void Click(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, Point(x, y));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, Point(x, y));
}

void Close(HWND hwnd, Kind kind, Way way) {
    SIZE size = DesignSize(kind);
    int buttonY = size.cy - 27;
    switch (way) {
        case Way::Button1:
            Click(hwnd, kind == Kind::Message ? size.cx / 2 : size.cx - 170, buttonY);
            break;
        case Way::Button2:
            Click(hwnd, size.cx - 60, buttonY);
            break;
        case Way::CloseButton:
            Click(hwnd, size.cx - 10, 10);
            break;
        case Way::Escape:
            platform::PressKey(hwnd, VK_ESCAPE);
            break;
        case Way::Enter:
            platform::PressKey(hwnd, VK_RETURN);
            break;
        case Way::CloseMessage:
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            break;
    }
}

class SkinMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    }
};

TEST_F(SkinMessageBoxTest, EveryWayOfClosingGivesItsId) {
    struct Case {
        Kind kind;
        Way way;
        int expected;
    } cases[] = {
        {Kind::Message, Way::Button1, 1629},
        {Kind::Message, Way::CloseButton, 1612},
        // Escape and the window's close answer as the close button; Enter presses the
        // default button, the safe one: the only button of a message, "No" of a question.
        {Kind::Message, Way::Escape, 1612},
        {Kind::Message, Way::Enter, 1629},
        {Kind::Message, Way::CloseMessage, 1612},
        {Kind::Question, Way::Button1, 1629},
        {Kind::Question, Way::Button2, 1630},
        {Kind::Question, Way::CloseButton, 1630},
        {Kind::Question, Way::Escape, 1630},
        {Kind::Question, Way::CloseMessage, 1630},
        {Kind::Question, Way::Enter, 1630},
        {Kind::Sized, Way::Button1, 1629},
        {Kind::Sized, Way::Button2, 1630},
        {Kind::Sized, Way::CloseButton, 1630},
        {Kind::Sized, Way::Escape, 1630},
        {Kind::Sized, Way::Enter, 1630},
    };
    for (const auto& c : cases) {
        HWND window = nullptr;
        int result = RunBox(c.kind, nullptr, [&](HWND hwnd) {
            window = hwnd;
            for (int i = 0; i < 1000 && SkinMessageBox::PaintersRunning() == 0; ++i) Sleep(2);
            EXPECT_EQ(SkinMessageBox::PaintersRunning(), 1);
            Close(hwnd, c.kind, c.way);
        });
        // The painter is gone however the box ended.
        EXPECT_EQ(SkinMessageBox::PaintersRunning(), 0);
        EXPECT_EQ(result, c.expected) << static_cast<int>(c.kind) << " " << static_cast<int>(c.way);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(SkinMessageBox::LiveWindow(), nullptr);
    }
}

TEST_F(SkinMessageBoxTest, TheOneButtonBoxIgnoresWhereTheSecondButtonWouldBe) {
    BoxRun run;
    int result = RunBox(
        Kind::Message, nullptr,
        [&](HWND hwnd) {
            Close(hwnd, Kind::Message, Way::Button2);
            Sleep(100);
            EXPECT_FALSE(run.done.load());
            Close(hwnd, Kind::Message, Way::Button1);
        },
        &run);
    EXPECT_EQ(result, 1629);
}

// Pixels as the window shows them, 0x00RRGGBB.
uint32_t PixelAt(HWND hwnd, int x, int y) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!platform::GetWindowPixels(hwnd, pixels, width, height) || x >= width || y >= height)
        return 0xFFFFFFFFu;
    return pixels[static_cast<size_t>(y) * width + x];
}

// Waits (off the main thread) until the painter has drawn a pixel.
bool WaitForPixel(HWND hwnd, int x, int y, uint32_t colour) {
    for (int i = 0; i < 1000; ++i) {
        if (PixelAt(hwnd, x, y) == colour) return true;
        Sleep(5);
    }
    return false;
}

constexpr uint32_t kButtonImage = 0xF18F04u, kFooter = 0xF7FBFDu, kHeader = 0x4A47B5u;

TEST_F(SkinMessageBoxTest, TheSizedBoxPlacesItsButtonsAtTheRightOfTheFooter) {
    int result = RunBox(Kind::Sized, nullptr, [&](HWND hwnd) {
        RECT window{};
        GetWindowRect(hwnd, &window);
        EXPECT_EQ(window.right - window.left, 600);
        EXPECT_EQ(window.bottom - window.top, 300);
        EXPECT_TRUE(WaitForPixel(hwnd, 382, 259, kButtonImage));
        struct Probe {
            int x, y;
            uint32_t colour;
        } probes[] = {
            {382, 259, kButtonImage}, {492, 259, kButtonImage}, {378, 259, kFooter},
            {485, 259, kFooter},      {595, 259, kFooter},      {382, 291, kFooter},
            {300, 10, kHeader},
        };
        for (const auto& p : probes)
            EXPECT_EQ(PixelAt(hwnd, p.x, p.y), p.colour) << p.x << "," << p.y;
        // Both edges of a button count: (380, 257) is the first button's corner.
        Click(hwnd, 380, 257);
    });
    EXPECT_EQ(result, 1629);
}

TEST_F(SkinMessageBoxTest, AWorkersBoxBlocksOnlyThatWorkerAndDisablesItsOwner) {
    TestDlg owner(480, 225);
    HWND ownerWindow = Open(owner);
    ASSERT_NE(ownerWindow, nullptr);
    BoxRun run;
    int result = RunBox(
        Kind::Question, ownerWindow,
        [&](HWND hwnd) {
            // The box window exists a moment before its modal loop disables the owner.
            for (int i = 0; i < 500 && IsWindowEnabled(ownerWindow); ++i) Sleep(10);
            EXPECT_FALSE(IsWindowEnabled(ownerWindow));
            // The main thread keeps serving its windows while the worker waits.
            for (int i = 0; i < 20; ++i) {
                SendMessageW(ownerWindow, WM_COMMAND, 4000 + i, 0);
                Sleep(10);
            }
            EXPECT_EQ(owner.Commands().size(), 20u);
            EXPECT_FALSE(run.done.load());
            Close(hwnd, Kind::Question, Way::Button2);
        },
        &run);
    EXPECT_EQ(result, 1630);
    EXPECT_TRUE(IsWindowEnabled(ownerWindow));
    DestroyWindow(ownerWindow);
    platform::PumpMessages();
}

TEST_F(SkinMessageBoxTest, ABoxOnTheMainThreadRunsItsOwnLoop) {
    std::atomic<bool> stop{false};
    std::thread answer([&] {
        HWND hwnd = nullptr;
        while (!stop.load() && (hwnd = SkinMessageBox::LiveWindow()) == nullptr) Sleep(5);
        if (hwnd) PostMessageW(hwnd, WM_COMMAND, 1629, 0);
    });
    int result = ShowQuestionBox(nullptr, L"Question", L"Main thread", L"Yes", L"No");
    stop.store(true);
    answer.join();
    EXPECT_EQ(result, 1629);
}

// Both boxes' loops run on the main thread, the second inside the first, so the
// second is answered first; each worker gets its own answer.
TEST_F(SkinMessageBoxTest, TwoWorkersGetTheirOwnAnswers) {
    BoxRun first, second;
    std::thread firstWorker([&] {
        first.result.store(Show(Kind::Message, nullptr));
        first.done.store(true);
    });
    std::thread user([&] {
        HWND firstWindow = WaitForBox();
        ASSERT_NE(firstWindow, nullptr);
        std::thread secondWorker([&] {
            second.result.store(Show(Kind::Question, nullptr));
            second.done.store(true);
        });
        HWND secondWindow = WaitForBox(firstWindow);
        EXPECT_NE(secondWindow, nullptr);
        if (secondWindow) Close(secondWindow, Kind::Question, Way::Button1);
        for (int i = 0; i < 2000 && !second.done.load(); ++i) Sleep(5);
        EXPECT_FALSE(first.done.load());
        Close(firstWindow, Kind::Message, Way::CloseButton);
        secondWorker.join();
    });
    EXPECT_TRUE(
        platform::PumpUntil([&] { return first.done.load() && second.done.load(); }, 20000));
    user.join();
    firstWorker.join();
    EXPECT_EQ(first.result.load(), 1612);
    EXPECT_EQ(second.result.load(), 1629);
}

// Renders the boxes to PNG files; SKIN_RENDER_DIR keeps them (docs/ holds copies).
TEST_F(SkinMessageBoxTest, RendersAMessageBoxAndAQuestionBox) {
    const char* keep = std::getenv("SKIN_RENDER_DIR");
    testsupport::TempDir dir;
    std::string folder = keep ? std::string(keep) : dir.Path();
    struct Render {
        Kind kind;
        const char* name;
    } renders[] = {{Kind::Message, "message-box.png"},
                   {Kind::Question, "question-box.png"},
                   {Kind::Sized, "question-box-sized.png"}};
    for (const auto& r : renders) {
        std::string path = folder + "/" + r.name;
        RunBox(r.kind, nullptr, [&](HWND hwnd) {
            EXPECT_TRUE(WaitForPixel(hwnd, DesignSize(r.kind).cx - 150, 10, kHeader));
            Sleep(100);
            EXPECT_TRUE(platform::SaveWindowPng(hwnd, path.c_str()));
            Close(hwnd, r.kind, Way::Escape);
        });
        EXPECT_EQ(testsupport::ReadFile(path).substr(1, 3), "PNG");
    }
}

}  // namespace
