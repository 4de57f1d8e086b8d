// A real host for the installer hand-off: it keeps the controller's fields, runs the
// progress timer on a thread of its own and records what the hand-off asked of it.
#pragma once

#include "install/IInstallHost.h"
#include "install/ProductInstaller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace installtest {

// A test fills inputs, oldEntry, isNew and answers before the hand-off, then reads the recorded
// fields afterwards.
class TestInstallHost : public IInstallHost {
public:
    // Holds a reference without owning it; the installer must outlive this host, since even the
    // destructor can tick it once more.
    explicit TestInstallHost(ProductInstaller& installer) : installer(installer) {}
    // Destroying a std::thread that is still joinable ends the program, so the timer is stopped
    // first.
    ~TestInstallHost() override { StopProgressTimer(); }

    InstallInputs inputs;
    bool oldEntry = false;
    bool isNew = true;
    std::deque<int> answers;  // question box results, in order

    BYTE uacRecord[5] = {0, 0, 0, 0, 0};
    // -1 means the setter was not called; afterwards it holds 0 or 1. The same goes for
    // thankYouShown and autoRunApp.
    int installDone = -1;
    int thankYouShown = -1;
    int animationStage = 0;
    int autoRunApp = -1;
    int page = 0;
    bool installFileCleared = false;
    bool progressComplete = false;
    int questionBoxes = 0;
    std::wstring lastQuestion;
    std::vector<std::wstring> messages;
    int closedByButton = 0;
    int startReports = 0;
    struct Result {
        bool succeeded;
        int code;
        std::string name;
        bool thankYouShown;
    };
    std::vector<Result> results;
    std::vector<std::pair<bool, bool>> finishPages;

    // Returns a copy taken under the lock, so the caller can walk it while the timer thread goes
    // on appending.
    std::vector<int> Progress() {
        std::lock_guard<std::mutex> guard(lock);
        return progress;
    }

    InstallInputs GetInstallInputs() override { return inputs; }
    bool CheckOldUninstallEntry() override { return oldEntry; }
    bool IsNewInstallEx(const std::wstring&) override { return isNew; }
    // The enum value indexes the array unchecked, so it must lie between 0 and 4.
    void SetUacRecordByte(UacRecordByte which, BYTE value) override { uacRecord[which] = value; }
    void SetInstallDone(bool done) override { installDone = done; }
    void SetThankYouShown(bool shown) override { thankYouShown = shown; }
    void SetAnimationStage(int stage) override { animationStage = stage; }
    void SetAutoRunApp(bool run) override { autoRunApp = run; }
    void ClearInstallFile() override { installFileCleared = true; }
    void SetPage(int newPage) override { page = newPage; }
    void SetInstallProgress(int value) override {
        std::lock_guard<std::mutex> guard(lock);
        progress.push_back(value);
    }
    void SetProgressComplete() override { progressComplete = true; }

    // Ticks faster than the dialog's 500 ms so that short test installs are seen; the
    // last tick comes after the installer has ended, before the channel closes.
    void StartProgressTimer() override {
        // Set before the thread starts, or the loop could see false and end without a tick. Each
        // start needs a stop before the next, because assigning over a joinable thread terminates
        // the program.
        ticking = true;
        timer = std::thread([this] {
            while (ticking) {
                installer.OnProgressTimer(*this);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void StopProgressTimer() override {
        // Makes a repeated stop do nothing, such as the destructor's after an earlier one, and so
        // avoids a second final tick.
        if (!timer.joinable()) return;
        ticking = false;
        // Joining first keeps the final tick from overlapping one on the timer thread. For the
        // same reason this must not be called from that thread, which cannot join itself.
        timer.join();
        installer.OnProgressTimer(*this);
    }

    int ShowQuestionBoxSized(const std::wstring&, const std::wstring& message, const std::wstring&,
                             const std::wstring&, int width, int height) override {
        ++questionBoxes;
        lastQuestion = message;
        EXPECT_EQ(width, 600);
        EXPECT_EQ(height, 260);
        // Once the queue is empty the reply is 1630: with one queued answer, the first question
        // gets it and the second gets 1630.
        if (answers.empty()) return 1630;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowMessageBox(const std::wstring&, const std::wstring& message) override {
        messages.push_back(message);
    }
    void CloseByButton() override { ++closedByButton; }
    bool HasStatsReporter() override { return true; }
    void ReportInstallStart() override { ++startReports; }
    void ReportInstallResult(bool succeeded, int code, const std::string& name,
                             bool shown) override {
        results.push_back({succeeded, code, name, shown});
    }
    bool ShowFinishWebPage(bool isNewInstall, bool old) override {
        finishPages.emplace_back(isNewInstall, old);
        return isNewInstall;
    }

private:
    ProductInstaller& installer;
    // Guards progress alone; the other recorded fields have no lock.
    std::mutex lock;
    std::vector<int> progress;
    std::atomic<bool> ticking{false};
    std::thread timer;
};

}  // namespace installtest
