// The close record is best effort: with a statistics server that takes connections and
// never answers, the window still ends within the close's bound (10 s of waiting for the
// record, then the transfer is given up), and every thread of the dialog with it.
#include "app/ILog.h"
#include "tests/setupdlg/SetupDialogFixture.h"

#include <chrono>

using namespace setupdlgtest;

namespace {

using Clock = std::chrono::steady_clock;

// The bound of the wait, and room for a loaded machine to end the dialog's threads.
constexpr int kBoundSeconds = 10;
constexpr int kRoomSeconds = 15;

using CloseBoundTest = SetupDialogTest;

TEST_F(CloseBoundTest, ASilentStatisticsServerDoesNotHoldTheEnd) {
    ASSERT_TRUE(server.SetMode("silent"));
    GetLog()->Init(testsupport::Wide(LogPath()));
    Clock::time_point closed;
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RunOnUi(hwnd, [&] { dlg.SetPage(2); });  // no question on the finish page
        closed = Clock::now();
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return dlg.Closing(); }));
    });
    // Run has ended the dialog and joined its threads.
    const auto took =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - closed).count();
    EXPECT_GE(took, kBoundSeconds - 1) << "the close record was not waited for";
    EXPECT_LE(took, kBoundSeconds + kRoomSeconds) << "the end waited for the close record";
    const std::string log = testsupport::ReadFile(LogPath());
    EXPECT_NE(log.find("Close report given up after 10 s"), std::string::npos) << log;
}

}  // namespace
