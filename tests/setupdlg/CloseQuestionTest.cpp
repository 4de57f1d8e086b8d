// Closing the real setup window while other things go on: the countdown waits while the
// user is asked, a close asked for by a worker while the question is open ends the
// question, every order of close requests sends one close record, and a worker that
// hands the window a box never waits for a window that is closing or gone.
#include "tests/setupdlg/SetupDialogFixture.h"

#include <string>
#include <thread>

using namespace setupdlgtest;

namespace {

constexpr int kCloseX = kWidth - 13, kCloseY = 10;

class CloseQuestionTest : public SetupDialogTest {
protected:
    // The close records the statistics server received, by their close way.
    std::vector<std::string> CloseWays() {
        std::vector<std::string> ways;
        for (const std::string& doc : StatsDocuments()) {
            const std::string key = "\"close_way\":\"";
            size_t at = doc.find(key);
            if (at == std::string::npos) continue;
            at += key.size();
            ways.push_back(doc.substr(at, doc.find('"', at) - at));
        }
        return ways;
    }

    // A worker's two-button box over the window, as the elevation question is asked.
    static int WorkersQuestion(SetupDlg& dlg) {
        return dlg.ShowQuestionBoxSized(L"Clipvane", L"Continue?", L"Continue", L"Abort", 600, 260);
    }
};

TEST_F(CloseQuestionTest, TheCountdownWaitsWhileTheUserIsAskedAndNoGoesOnFromThere) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        PostClick(hwnd, kCloseX, kCloseY);
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        const int asked = dlg.Countdown();
        Sleep(2500);
        EXPECT_EQ(dlg.Countdown(), asked) << "the countdown ran on behind the question";
        AnswerBox(box, false);
        EXPECT_TRUE(WaitFor([&] { return dlg.Countdown() == asked - 1; }, 5000))
            << "left " << dlg.Countdown() << " after " << asked;
        EXPECT_FALSE(dlg.Closing());
    });
    EXPECT_EQ(workerRuns.load(), 0);
}

TEST_F(CloseQuestionTest, QuestionOpenPastTheCountdownsEndStartsNothingUntilNo) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        // Two seconds left on the real timer, then the question.
        RunOnUi(hwnd, [&] {
            KillTimer(hwnd, SetupDlg::kCountdownTimer);
            while (dlg.Countdown() > 1) SendMessageW(hwnd, WM_TIMER, SetupDlg::kCountdownTimer, 0);
            SetTimer(hwnd, SetupDlg::kCountdownTimer, 1000, nullptr);
        });
        PostClick(hwnd, kCloseX, kCloseY);
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        Sleep(3500);
        EXPECT_EQ(workerRuns.load(), 0) << "the installation started behind the question";
        EXPECT_EQ(dlg.Page(), 0);
        AnswerBox(box, false);
        EXPECT_TRUE(WaitFor([&] { return workerRuns.load() == 1; }, 5000));
        EXPECT_TRUE(dlg.Flags().autoInstall.load());
        EXPECT_EQ(dlg.Page(), 1);
    });
    EXPECT_EQ(workerRuns.load(), 1);
}

// The orders in which a run can be asked to close more than once.
enum class CloseOrder {
    WorkerWhileAsking,  // the installation ends and closes the window under the question
    WorkerAfterYes,     // the user confirmed; then the installation's close arrives
    TwoRequestsAtOnce,  // on the finish page, the installation's and the window manager's
};

struct CloseCase {
    const char* name;
    CloseOrder order;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseOrderTest : public CloseQuestionTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseOrderTest, OneCloseOneRecord) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        auto workerCloses = [&] { std::thread([&] { dlg.CloseByButton(); }).join(); };
        switch (GetParam().order) {
            case CloseOrder::WorkerWhileAsking: {
                PostMessageW(hwnd, WM_CLOSE, 0, 0);  // as the window manager asks
                HWND box = WaitForBox();
                ASSERT_NE(box, nullptr);
                RunOnUi(hwnd, [&] { dlg.SetPage(2); });
                workerCloses();
                // The question goes with the window, at once.
                EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(box); }, 5000));
                EXPECT_TRUE(WaitFor([] { return SkinMessageBox::LiveWindow() == nullptr; }));
                break;
            }
            case CloseOrder::WorkerAfterYes: {
                PostClick(hwnd, kCloseX, kCloseY);
                HWND box = WaitForBox();
                ASSERT_NE(box, nullptr);
                AnswerBox(box, true);
                ASSERT_TRUE(WaitFor([&] { return dlg.Closing(); }));
                workerCloses();
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
                break;
            }
            case CloseOrder::TwoRequestsAtOnce:
                RunOnUi(hwnd, [&] { dlg.SetPage(2); });
                workerCloses();
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
                break;
        }
        EXPECT_TRUE(WaitFor([&] { return dlg.Closing(); }));
        EXPECT_FALSE(IsWindowVisible(hwnd));
    });
    // The dialog has ended, so its close record is in.
    EXPECT_EQ(CloseWays(), std::vector<std::string>{"botton"});
    EXPECT_EQ(SkinMessageBox::LiveWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CloseOrderTest,
    ::testing::Values(CloseCase{"WorkerWhileAsking", CloseOrder::WorkerWhileAsking},
                      CloseCase{"WorkerAfterYes", CloseOrder::WorkerAfterYes},
                      CloseCase{"TwoRequestsAtOnce", CloseOrder::TwoRequestsAtOnce}),
    [](const auto& info) { return std::string(info.param.name); });

// The window closes while a worker's question is up (it can, from the finish page): the
// box ends as its second button and the worker goes on.
TEST_F(CloseQuestionTest, AWorkersQuestionEndsAsItsSecondButtonWhenTheWindowCloses) {
    std::atomic<int> answer{0};
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RunOnUi(hwnd, [&] { dlg.SetPage(2); });
        std::thread worker([&] { answer = WorkersQuestion(dlg); });
        HWND box = WaitForBox();
        EXPECT_NE(box, nullptr);
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        worker.join();
        EXPECT_TRUE(dlg.Closing());
    });
    EXPECT_EQ(answer.load(), kBoxButton2);
    EXPECT_EQ(CloseWays(), std::vector<std::string>{"other"});
}

// Once the user has confirmed closing, a worker's box is not shown, and the worker does
// not wait for it.
TEST_F(CloseQuestionTest, AWorkerAskingAfterTheUserClosedGetsNoBox) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        PostClick(hwnd, kCloseX, kCloseY);
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        AnswerBox(box, true);
        ASSERT_TRUE(WaitFor([&] { return dlg.Closing(); }));
        ASSERT_TRUE(WaitFor([] { return SkinMessageBox::LiveWindow() == nullptr; }));
        std::atomic<bool> returned{false};
        std::atomic<int> answer{0};
        std::thread worker([&] {
            answer = WorkersQuestion(dlg);
            dlg.ShowMessageBox(L"Clipvane", L"told");
            returned = true;
        });
        // Still within the close report: the window's thread is busy with it.
        EXPECT_TRUE(WaitFor([&] { return returned.load(); }, 5000));
        EXPECT_EQ(SkinMessageBox::LiveWindow(), nullptr);
        if (!returned) dlg.StopWork();
        worker.join();
        EXPECT_NE(answer.load(), kBoxButton1);
    });
    EXPECT_EQ(CloseWays(), std::vector<std::string>{"botton"});
}

// The dialog ends while a worker's call to the window's thread is on its way: the loop
// that would have run it is gone, and the worker returns instead of waiting for ever.
TEST_F(CloseQuestionTest, AWorkerNeverWaitsForALoopThatHasEnded) {
    std::atomic<bool> returned{false};
    std::thread worker;
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        RunOnUi(hwnd, [&] {
            worker = std::thread([&] {
                dlg.ShowMessageBox(L"Clipvane", L"told");
                returned = true;
            });
            // The worker has handed its call over by now; the window's thread ends the
            // dialog before it reads its messages again.
            Sleep(300);
            EndDialog(hwnd, 0);
        });
    });
    EXPECT_TRUE(WaitFor([&] { return returned.load(); }, 10000));
    if (!returned && dialog) dialog->StopWork();
    worker.join();
    EXPECT_EQ(SkinMessageBox::LiveWindow(), nullptr);
}

}  // namespace
