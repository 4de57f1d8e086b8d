// The information view: opened only when the debug settings ask for it, the range
// table and its refresh limit, the log list fed from other threads, the Info and Log
// buttons.
#include "skin/InfoViewDlg.h"

#include "tests/skin/SkinTestDialog.h"
#include "tests/support/TempDir.h"

#include <string>
#include <thread>

using namespace skintest;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A unit is left only when the value is above its limit: 1024 still shows as bytes and 1025 as
// 1.00KB, and 1048576 is 1024.00KB while one byte more is 1.00MB. Megabytes are the largest unit,
// so 6442450944, too big for 32 bits, shows as 6144.00MB.
TEST(InfoSizeFormatTest, SizesInBytesKilobytesAndMegabytes) {
    struct Case {
        uint64_t value;
        const wchar_t* text;
    } cases[] = {{0, L"0Byte"},        {1023, L"1023Byte"},   {1024, L"1024Byte"},
                 {1025, L"1.00KB"},    {524288, L"512.00KB"}, {1048576, L"1024.00KB"},
                 {1048577, L"1.00MB"}, {5767168, L"5.50MB"},  {6442450944ull, L"6144.00MB"}};
    for (const auto& c : cases) EXPECT_EQ(FormatInfoSize(c.value), c.text) << c.value;
}

TEST(InfoSizeFormatTest, ARangeRowShowsItsOffsetsShareSpeedStatusAndUrl) {
    InfoRangeRow range;
    range.number = 0;
    range.start = 0;
    range.end = 1048576;
    range.current = 524288;
    range.speed = 2048;
    range.status = 0;
    range.url = "http://127.0.0.1:8080/setup.bin";
    // The cells in column order; the share is 524288 of 1048576 bytes, so 50.00, and the speed is
    // a size with "/s" added.
    std::vector<std::wstring> expected = {
        L"0",     L"0Byte",    L"1024.00KB",       L"512.00KB",
        L"50.00", L"2.00KB/s", L"E_Status_Runing", L"http://127.0.0.1:8080/setup.bin"};
    EXPECT_EQ(InfoRangeCells(range), expected);
    struct Status {
        int value;
        const wchar_t* name;
    } statuses[] = {{1, L"E_Status_StopByDispatch"},
                    {2, L"E_Status_Fail"},
                    {3, L"E_Status_Succeed"},
                    {4, L"E_Status_Fail"}};
    for (const auto& s : statuses) {
        range.status = s.value;
        EXPECT_EQ(InfoRangeCells(range)[6], s.name);
    }
    // With end equal to start the share would divide by zero; the cell has to show 0.00 instead.
    range.end = range.start;  // an empty range
    EXPECT_EQ(InfoRangeCells(range)[4], L"0.00");
}

class InfoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    }
    // Runs even when SetUp skips the test. The view belongs to the process and not to the fixture,
    // so it is closed here, and the messages left behind are handled before the next test.
    void TearDown() override {
        CloseInfoView();
        platform::PumpMessages();
    }
    void WriteSettings(const std::string& text) {
        WriteFile(home / "Documents/QelDebugConfig.ini", text);
    }
    HWND OpenWithSettings() {
        WriteSettings("[root]\nshow_info_view=1\n");
        EXPECT_EQ(OpenInfoView(), 1);
        return InfoViewWindow();
    }
    // Has to stay above the two settings, which use its path when they are built; members are
    // built in this order and destroyed in reverse.
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / ".config"};
};

// The zeroed buffer makes a cell that cannot be read come back as an empty string. Text beyond 255
// characters is cut.
std::wstring Cell(HWND list, int row, int column) {
    wchar_t buffer[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

TEST_F(InfoViewTest, OnlyShowInfoViewOneOpensTheView) {
    struct Case {
        const char* settings;
        // The case without a file has to come first, because the later cases leave their settings
        // in the same home folder.
        bool opens;
    } cases[] = {{nullptr, false},
                 {"[root]\nshow_info_view=0\n", false},
                 {"[root]\nshow_info_view=2\n", false},
                 {"[other]\nshow_info_view=1\n", false},
                 {"[root]\nshow_info_view=1\n", true}};
    for (const auto& c : cases) {
        if (c.settings) WriteSettings(c.settings);
        // The result is 1 whether or not a view opens, so only InfoViewWindow tells the two apart.
        EXPECT_EQ(OpenInfoView(), 1);
        EXPECT_EQ(InfoViewWindow() != nullptr, c.opens) << (c.settings ? c.settings : "no file");
        // Without a view the hooks do nothing.
        ShowRanges({InfoRangeRow{}});
        AppendLogLine("line\n");
        CloseInfoView();
        EXPECT_EQ(InfoViewWindow(), nullptr);
    }
}

TEST_F(InfoViewTest, TheViewIsCentredWithItsColumnsAndTheTableShowing) {
    HWND view = OpenWithSettings();
    ASSERT_NE(view, nullptr);
    wchar_t title[64] = {};
    GetWindowTextW(view, title, 64);
    EXPECT_STREQ(title, L"Info View");
    RECT r{};
    GetWindowRect(view, &r);
    // Both halves are rounded down before the subtraction: a screen of 1280 and a window of 801
    // give 640 - 400 = 240, where halving the difference would give 239.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2);
    HWND list = GetDlgItem(view, 1001), log = GetDlgItem(view, 1005);
    const int widths[] = {100, 100, 100, 100, 50, 100, 150, 450};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0), widths[i]);
    EXPECT_EQ(Rows(list), 0);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(IsWindowVisible(log));
    // Command 1007 shows the log and hides the table; 1006 swaps them back.
    SendMessageW(view, WM_COMMAND, 1007, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(IsWindowVisible(log));
    SendMessageW(view, WM_COMMAND, 1006, 0);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_FALSE(IsWindowVisible(log));
}

// Two ranges that meet at 1048576: the first half done and still running, the second finished.
// Only the second's speed varies, so its cell tells which snapshot the table shows.
std::vector<InfoRangeRow> Snapshot(uint32_t secondSpeed) {
    InfoRangeRow first;
    first.number = 0;
    first.end = 1048576;
    first.current = 524288;
    first.speed = 524288;
    first.url = "http://127.0.0.1:8080/a.bin";
    InfoRangeRow second;
    second.number = 1;
    second.start = 1048576;
    second.end = 2097152;
    second.current = 2097152;
    second.speed = secondSpeed;
    second.finished = true;
    second.status = 3;
    second.url = "http://127.0.0.2:8080/a.bin";
    return {first, second};
}

TEST_F(InfoViewTest, RangesFillTheTableAtMostOnceASecond) {
    HWND view = OpenWithSettings();
    ASSERT_NE(view, nullptr);
    HWND list = GetDlgItem(view, 1001);
    ShowRanges(Snapshot(1000));
    // Two ranges and the total row; the table is filled while messages are pumped.
    ASSERT_TRUE(platform::PumpUntil([&] { return Rows(list) == 3; }, 5000));
    const wchar_t* first[] = {
        L"0",     L"0Byte",      L"1024.00KB",       L"512.00KB",
        L"50.00", L"512.00KB/s", L"E_Status_Runing", L"http://127.0.0.1:8080/a.bin"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Cell(list, 0, c), first[c]) << c;
    EXPECT_EQ(Cell(list, 1, 6), L"E_Status_Succeed");
    EXPECT_EQ(Cell(list, 1, 5), L"1000Byte/s");
    // The finished range's speed is left out of the total.
    EXPECT_EQ(Cell(list, 2, 0), L"Total Speed:");
    // Counting the finished range would make it 525288 bytes, or 512.98KB.
    EXPECT_EQ(Cell(list, 2, 1), L"512.00KB");

    // A refresh right after the last one leaves the table as it was ...
    ShowRanges(Snapshot(2000));
    // The condition is never true, so this simply pumps messages for 100 ms, giving a wrongly
    // accepted refresh time to appear.
    platform::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Cell(list, 1, 5), L"1000Byte/s");
    // ... and a later one goes through.
    EXPECT_TRUE(platform::PumpUntil(
        [&] {
            // Sent again on each round, since a snapshot that comes too early is not shown. 2000 /
            // 1024 gives 1.95.
            ShowRanges(Snapshot(2000));
            return Cell(list, 1, 5) == L"1.95KB/s";
        },
        10000));
}

TEST_F(InfoViewTest, LogLinesFromAnyThreadNeverWaitForTheMainThread) {
    HWND view = OpenWithSettings();
    ASSERT_NE(view, nullptr);
    HWND log = GetDlgItem(view, 1005);
    // The main thread does not pump while the writers run (as in a close wait), so
    // a writer that waited for it would never finish and join() would hang.
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                AppendLogLine(
                    ("writer " + std::to_string(t) + " line " + std::to_string(i) + "\n").c_str());
            // The range hook is called from the writers too, so it must not wait for the main
            // thread either.
            ShowRanges(Snapshot(1000));
        });
    }
    for (auto& writer : writers) writer.join();
    // Three writers with 50 lines each give 150, so no line may be lost.
    EXPECT_TRUE(
        platform::PumpUntil([&] { return SendMessageW(log, LB_GETCOUNT, 0, 0) == 150; }, 5000));
    AppendLogLine("Download_Thread_Download_Cfg : succeed.\n");
    ASSERT_TRUE(
        platform::PumpUntil([&] { return SendMessageW(log, LB_GETCOUNT, 0, 0) == 151; }, 5000));
    wchar_t text[128] = {};
    // The new line is at index 150, counted from zero. Its 39 characters leave out the newline
    // that was passed in.
    ASSERT_EQ(SendMessageW(log, LB_GETTEXTLEN, 150, 0), 39);
    SendMessageW(log, LB_GETTEXT, 150, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Download_Thread_Download_Cfg : succeed.");
    // Lines queued when the view closes are dropped with it.
    AppendLogLine("late line\n");
    CloseInfoView();
    EXPECT_EQ(InfoViewWindow(), nullptr);
    EXPECT_FALSE(IsWindow(view));
    // With the view gone this has to return without touching the destroyed window.
    AppendLogLine("after close\n");
}

}  // namespace
