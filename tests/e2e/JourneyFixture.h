// What the journeys through the real setup executable share: the window's geometry and
// the places a user clicks, the statistics records the stage's server stored, the
// download file on disk, and a fixture that opens the window and waits for the run's end.
#pragma once

#include "platform/window/WindowSnapshot.h"
#include "tests/support/DemoStage.h"
#include "tests/support/SetupRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/XTool.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace e2etest {

using namespace testsupport;

// The window at 96 DPI: design size, and with the options panel open; the close
// confirmation and the one-button message box (default box size).
constexpr int kWidth = 622, kHeight = 405, kPanelHeight = 580;
constexpr int kBoxWidth = 480, kBoxHeight = 225;

struct Point {
    int x, y;
};
constexpr Point kInstallButton{kWidth / 2, kHeight - 31};
constexpr Point kCloseButton{kWidth - 14, 10};
constexpr Point kCustomToggle{kWidth - 60, kHeight - 33};
constexpr Point kPathEdit{300, kHeight + 56};
constexpr Point kDesktopCheck{54, kHeight + 89};
constexpr Point kStartAfterCheck{54, kHeight + 119};
constexpr Point kBoxYes{kBoxWidth - 170, kBoxHeight - 27};
constexpr Point kBoxNo{kBoxWidth - 60, kBoxHeight - 27};
constexpr Point kBoxOk{kBoxWidth / 2, kBoxHeight - 27};

// Time limits of the journeys; generous, for a loaded machine.
constexpr int kWindowSeconds = 60;
constexpr int kRunSeconds = 180;

// A small release, served without a rate limit (the slow mirror at 512K a second).
inline const std::vector<std::string> kSmallRelease = {"--size", "6M",          "--rate",
                                                       "0",      "--slow-rate", "512K"};

// A string member anywhere under `item` ("" when absent).
inline std::string FindText(const cJSON* item, const char* key) {
    if (item == nullptr) return "";
    for (const cJSON* child = item->child; child != nullptr; child = child->next) {
        if (child->string != nullptr && std::string(child->string) == key && cJSON_IsString(child))
            return child->valuestring;
        std::string found = FindText(child, key);
        if (!found.empty()) return found;
    }
    return "";
}

// One statistics record the stage's server stored.
struct StatsRecord {
    std::string installStatus;  // "start" for the start record
    std::string closeWay;
    std::string autoInstall;
    std::string option, source;  // the texts of the setup's file name
    int files = 0;               // attachments sent with the record
};

// The records, in arrival order.
inline std::vector<StatsRecord> StatsRecords(const DemoStage& stage) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(stage.Env("DEMO_STAGE_STATS_STORE"), ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    std::vector<StatsRecord> records;
    for (const std::string& name : names) {
        cJSON* doc = cJSON_Parse(ReadFile(name).c_str());
        if (doc == nullptr) continue;
        const cJSON* data = cJSON_GetObjectItemCaseSensitive(doc, "json_data");
        StatsRecord record;
        record.installStatus = FindText(data, "install_status");
        record.closeWay = FindText(data, "close_way");
        record.autoInstall = FindText(data, "auto_install");
        record.option = FindText(data, "option");
        record.source = FindText(data, "source");
        record.files = cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(doc, "files"));
        if (!record.installStatus.empty()) records.push_back(record);
        cJSON_Delete(doc);
    }
    return records;
}

inline std::vector<StatsRecord> CloseRecords(const DemoStage& stage) {
    std::vector<StatsRecord> close;
    for (const StatsRecord& record : StatsRecords(stage))
        if (record.installStatus != "start") close.push_back(record);
    return close;
}

// The (last) close record, waiting up to 30 seconds for it to arrive; empty if none did.
inline StatsRecord CloseRecord(const DemoStage& stage) {
    StatsRecord close;
    WaitUntil(
        [&] {
            for (const StatsRecord& record : StatsRecords(stage))
                if (record.installStatus != "start") close = record;
            return !close.installStatus.empty();
        },
        30);
    return close;
}

inline bool HasStartRecord(const DemoStage& stage) {
    for (const StatsRecord& record : StatsRecords(stage))
        if (record.installStatus == "start") return true;
    return false;
}

// The bytes on disk of the largest file under `folder`: a download file is sparse until
// its ranges arrive.
inline long long LargestAllocation(const std::string& folder, std::string* path) {
    long long largest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const long long bytes = AllocatedBytes(entry.path().string());
        if (bytes > largest) {
            largest = bytes;
            if (path != nullptr) *path = entry.path().string();
        }
    }
    return largest;
}

class JourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(CV_BINARY_DIR "/demo/clipvane-setup-demo"))
            GTEST_SKIP() << "the demo build of the setup is not built";
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no X display";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    }

    // Starts the run and waits for its window on the welcome page. `log` is where the run
    // writes its log, for a run whose profile folder is not the usual one.
    void Open(SetupRun& run, XWindow* window) { Open(run, window, run.LogPath()); }
    void Open(SetupRun& run, XWindow* window, const std::string& log) {
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(WaitWindow(run.Pid(), kWidth, kHeight, kWindowSeconds, window))
            << "no setup window; log:\n"
            << ReadFile(log);
    }

    // Waits for the setup to end (up to `seconds`) with exit code 0; with
    // `endsLeavingNothing_`, no process of the run may outlive it either.
    void ExpectEnds(SetupRun& run, int seconds = kRunSeconds) {
        ExpectEnds(run, run.LogPath(), seconds);
    }
    void ExpectEnds(SetupRun& run, const std::string& log, int seconds = kRunSeconds) {
        int code = -1;
        ASSERT_TRUE(run.WaitExit(seconds, &code)) << "the setup did not end; log:\n"
                                                  << ReadFile(log);
        EXPECT_EQ(code, 0);
        if (endsLeavingNothing_) {
            EXPECT_TRUE(run.NothingLeft(15)) << "processes of the run are left behind";
        }
    }

    // Clicks the window's close button and waits for the question box.
    void AskToClose(SetupRun& run, const XWindow& window, XWindow* box) {
        ASSERT_TRUE(Click(window, kCloseButton.x, kCloseButton.y));
        ASSERT_TRUE(WaitWindow(run.Pid(), kBoxWidth, kBoxHeight, kWindowSeconds, box))
            << "no question; log:\n"
            << run.Log();
    }

    bool LogHas(SetupRun& run, const std::string& text, int seconds = kRunSeconds) {
        return WaitUntil([&] { return run.Log().find(text) != std::string::npos; }, seconds);
    }

    // Set by the journeys whose runs start nothing that should outlive the setup.
    bool endsLeavingNothing_ = false;
};

}  // namespace e2etest
