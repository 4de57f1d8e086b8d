// The diagnostic window for testers: a live table of the downloader's ranges and, on
// a second tab, the log lines as they are written. Opened only when the debug settings
// ask for it. The hooks may be called from any thread and never wait for the main
// thread: they queue a copy and post a wake-up to the view.
#pragma once

#include "skin/CommonDlg.h"

#include "platform/win32.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One range of the downloader's progress snapshot, as the table shows it.
struct InfoRangeRow {
    int number = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t current = 0;
    uint32_t speed = 0;  // bytes per second
    bool finished = false;
    int status = 0;  // 0 running, 1 stopped by the dispatcher, 2 failed, 3 succeeded
    std::string url;
};

// Opens the view when the debug settings have show_info_view = 1. Always 1.
int OpenInfoView();
// Refreshes the table at most once a second; nothing without a view.
void ShowRanges(const std::vector<InfoRangeRow>& ranges);
// The log sink: appends the line to the log list; nothing without a view. Returns 0.
int AppendLogLine(const char* text);
// Closes and destroys the view.
void CloseInfoView();
// The view's window, or null.
HWND InfoViewWindow();

// "%.2fMB" above 1 MiB, "%dByte" up to 1 KiB, "%.2fKB" between.
std::wstring FormatInfoSize(uint64_t value);
// The table's cells of one range, columns 0 to 7.
std::vector<std::wstring> InfoRangeCells(const InfoRangeRow& range);

class InfoViewDlg : public CommonDlg {
public:
    static constexpr int kTemplateId = 189;
    static constexpr UINT kDrainMessage = WM_APP + 189;
    static constexpr DWORD kRefreshMs = 1000;

    InfoViewDlg();
    ~InfoViewDlg() override;

    INT_PTR OnInitDialog(HWND hwnd) override;
    INT_PTR HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Any thread. False when the refresh came too soon after the last one.
    bool QueueRanges(const std::vector<InfoRangeRow>& ranges);
    void QueueLogLine(const char* text);

private:
    void PostDrain();
    void Drain();
    void FillTable(const std::vector<InfoRangeRow>& ranges);
    void AddRow(int row, const std::vector<std::wstring>& cells);

    HWND listView = nullptr;
    HWND logList = nullptr;
    DWORD lastRefresh = 0;
    bool refreshed = false;

    std::mutex queueLock;
    std::deque<std::wstring> pendingLines;
    std::unique_ptr<std::vector<InfoRangeRow>> pendingRanges;
    bool drainPosted = false;
};
