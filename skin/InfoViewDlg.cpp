/*
 * Shows download ranges and log lines in a modeless dialog fed from other threads. A hook copies
 * its data into the view's queue and posts one drain message; the window's thread then takes the
 * whole queue and fills the list controls. Two locks divide the work: viewLock guards the global
 * view and window pointers, queueLock the queued data. Where both are needed, viewLock is taken
 * first. OpenInfoView publishes the window only once it is ready, and CloseInfoView withdraws it
 * before destroying anything.
 */
#include "skin/InfoViewDlg.h"

#include "app/DebugSettings.h"

#include <cstdio>

namespace {

constexpr int kListViewId = 1001;
constexpr int kLogListId = 1005;
constexpr int kInfoButtonId = 1006;
constexpr int kLogButtonId = 1007;
// A stalled main thread must not let the log copies grow without bound.
constexpr size_t kMaxPendingLines = 20000;

struct Column {
    const wchar_t* heading;
    int width;
};
// The order must match the cells InfoRangeCells pushes, since column and cell are paired by index
// alone.
const Column kColumns[] = {{L"Num", 100}, {L"Start", 100}, {L"End", 100},    {L"Current", 100},
                           {L"Rate", 50}, {L"Speed", 100}, {L"Status", 150}, {L"Url", 450}};
// Indexed by InfoRangeRow::status, 0 to 3; InfoRangeCells maps any other number to 2 before the
// lookup.
const wchar_t* const kStatusNames[] = {L"E_Status_Runing", L"E_Status_StopByDispatch",
                                       L"E_Status_Fail", L"E_Status_Succeed"};

// The view lives on the main thread; the hooks run anywhere, so the pointer is locked.
std::mutex viewLock;
// Created by the first message InfoViewProc receives, so it exists before infoWindow is set.
InfoViewDlg* infoView = nullptr;
HWND infoWindow = nullptr;

// Converts from the system's ANSI code page. With length -1 the count includes the terminating
// null, which is removed at the end; with an explicit length there is none to remove. Null, empty
// or unconvertible input gives an empty string.
std::wstring Widen(const char* text, int length = -1) {
    if (text == nullptr || length == 0) return std::wstring();
    int count = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (count <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, &out[0], count);
    if (length < 0 && !out.empty() && out.back() == L'\0') out.pop_back();
    return out;
}

// Widens byte by byte, which is right only for plain ASCII such as the numbers formatted here;
// other text goes through Widen.
std::wstring Ascii(const char* text) {
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

INT_PTR CALLBACK InfoViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    InfoViewDlg* view = nullptr;
    {
        // The lock is released before the message is handled, because the hooks take the same
        // non-recursive mutex and a handler that logs would otherwise block itself.
        std::lock_guard<std::mutex> guard(viewLock);
        if (infoView == nullptr) infoView = new InfoViewDlg();
        view = infoView;
    }
    // Only this (main) thread deletes the view, so it stays valid while it handles this.
    return view->HandleMessage(hwnd, message, wParam, lParam);
}

}  // namespace

// The limits are exclusive of the round values: 1024 gives "1024Byte", 1536 gives "1.50KB",
// 1048576 still gives "1024.00KB", and 1572864 gives "1.50MB".
std::wstring FormatInfoSize(uint64_t value) {
    char text[64];
    if (value >= 1048577) {
        std::snprintf(text, sizeof(text), "%.2fMB", static_cast<double>(value) / 1048576.0);
    } else if (value < 1025) {
        std::snprintf(text, sizeof(text), "%dByte", static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof(text), "%.2fKB", static_cast<double>(value) / 1024.0);
    }
    return Ascii(text);
}

std::vector<std::wstring> InfoRangeCells(const InfoRangeRow& range) {
    char text[64];
    std::vector<std::wstring> cells;
    std::snprintf(text, sizeof(text), "%d", range.number);
    cells.push_back(Ascii(text));
    // Progress is counted from the range's own start, not from the file's. With start 1000, end
    // 3000 and current 1500, done is 500 of 2000: the fourth cell reads "500Byte" and the rate
    // "25.00".
    int64_t done = range.current - range.start, length = range.end - range.start;
    cells.push_back(FormatInfoSize(static_cast<uint64_t>(range.start < 0 ? 0 : range.start)));
    cells.push_back(FormatInfoSize(static_cast<uint64_t>(range.end < 0 ? 0 : range.end)));
    cells.push_back(FormatInfoSize(static_cast<uint64_t>(done < 0 ? 0 : done)));
    // An empty range has nothing left to fetch rather than an undefined share.
    double rate =
        length > 0 ? static_cast<double>(done) * 100.0 / static_cast<double>(length) : 0.0;
    std::snprintf(text, sizeof(text), "%.2f", rate);
    cells.push_back(Ascii(text));
    cells.push_back(FormatInfoSize(range.speed) + L"/s");
    // A range that failed and was handed to another mirror shows as failed.
    int status = range.status >= 0 && range.status < 4 ? range.status : 2;
    cells.push_back(kStatusNames[status]);
    cells.push_back(Widen(range.url.c_str()));
    return cells;
}

InfoViewDlg::InfoViewDlg() {}

InfoViewDlg::~InfoViewDlg() {}

INT_PTR InfoViewDlg::OnInitDialog(HWND window) {
    CommonDlg::OnInitDialog(window);
    SetWindowTextW(window, L"Info View");
    listView = GetDlgItem(window, kListViewId);
    logList = GetDlgItem(window, kLogListId);
    for (size_t i = 0; i < sizeof(kColumns) / sizeof(kColumns[0]); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<LPWSTR>(kColumns[i].heading);
        column.cx = kColumns[i].width;
        column.iSubItem = static_cast<int>(i);
        SendMessageW(listView, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    ShowWindow(listView, SW_SHOW);
    ShowWindow(logList, SW_HIDE);
    return 1;
}

// Switches between the two lists by showing one and hiding the other; both keep filling while
// hidden. The message still goes on to the base class afterwards.
INT_PTR InfoViewDlg::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kInfoButtonId) {
        ShowWindow(listView, SW_SHOW);
        ShowWindow(logList, SW_HIDE);
    } else if (message == WM_COMMAND && LOWORD(wParam) == kLogButtonId) {
        ShowWindow(listView, SW_HIDE);
        ShowWindow(logList, SW_SHOW);
    }
    return CommonDlg::HandleMessage(window, message, wParam, lParam);
}

INT_PTR InfoViewDlg::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message == kDrainMessage) {
        Drain();
        return 1;
    }
    return 0;
}

bool InfoViewDlg::QueueRanges(const std::vector<InfoRangeRow>& ranges) {
    {
        std::lock_guard<std::mutex> guard(queueLock);
        DWORD now = GetTickCount();
        // The unsigned difference stays correct when the tick count wraps: from 0xFFFFFF00 to
        // 0x2E8 is 1000 ms. The refreshed flag lets the first snapshot through whatever the tick
        // count is. A snapshot that comes too soon is dropped, not kept for later.
        if (refreshed && now - lastRefresh < kRefreshMs) return false;
        refreshed = true;
        lastRefresh = now;
        // Replaces a snapshot that hasn't been drained yet, as only the newest is worth showing.
        pendingRanges.reset(new std::vector<InfoRangeRow>(ranges));
    }
    PostDrain();
    return true;
}

void InfoViewDlg::QueueLogLine(const char* text) {
    // Converted and trimmed before the lock is taken, to keep the time under it short.
    std::wstring line = Widen(text);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // At the limit the oldest line makes room, so the latest ones survive.
        if (pendingLines.size() >= kMaxPendingLines) pendingLines.pop_front();
        pendingLines.push_back(std::move(line));
    }
    PostDrain();
}

// One wake-up at a time: the drain takes everything queued until then.
void InfoViewDlg::PostDrain() {
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (drainPosted || hwnd == nullptr) return;
        drainPosted = true;
    }
    // If posting fails, the flag is taken back so that the next queued item tries again. What is
    // queued already stays and goes out with that later drain.
    if (!PostMessageW(hwnd, kDrainMessage, 0, 0)) {
        std::lock_guard<std::mutex> guard(queueLock);
        drainPosted = false;
    }
}

void InfoViewDlg::Drain() {
    std::deque<std::wstring> lines;
    std::unique_ptr<std::vector<InfoRangeRow>> ranges;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Cleared under the same lock that empties the queue: anything queued after this point
        // posts a new wake-up, so nothing is left behind. The list controls are filled after the
        // lock is released, so that hooks don't wait for them.
        drainPosted = false;
        lines.swap(pendingLines);
        ranges.swap(pendingRanges);
    }
    for (const auto& line : lines)
        SendMessageW(logList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (ranges) FillTable(*ranges);
}

void InfoViewDlg::AddRow(int row, const std::vector<std::wstring>& cells) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(cells.empty() ? L"" : cells[0].c_str());
    // The list reports the index the row really got, and the remaining cells are written to that
    // one.
    row = static_cast<int>(
        SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t column = 1; column < cells.size(); ++column) {
        LVITEMW cell{};
        cell.iSubItem = static_cast<int>(column);
        cell.pszText = const_cast<LPWSTR>(cells[column].c_str());
        SendMessageW(listView, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
}

// Rebuilds the whole table from the snapshot. Finished ranges keep their row but don't count
// towards the total, which goes in a last row of two cells.
void InfoViewDlg::FillTable(const std::vector<InfoRangeRow>& ranges) {
    SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
    uint64_t totalSpeed = 0;
    int row = 0;
    for (const auto& range : ranges) {
        AddRow(row++, InfoRangeCells(range));
        if (!range.finished) totalSpeed += range.speed;
    }
    AddRow(row, {L"Total Speed:", FormatInfoSize(totalSpeed)});
}

int OpenInfoView() {
    if (ReadDebugSetting(L"show_info_view") != 1) return 1;
    {
        std::lock_guard<std::mutex> guard(viewLock);
        if (infoWindow != nullptr) return 1;
    }
    // The template's list view is a common control, whose class exists only once registered.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // viewLock must not be held here: creating the dialog already sends messages to InfoViewProc,
    // which takes it. The calling thread becomes the window's thread and has to run its message
    // loop.
    HWND window =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(InfoViewDlg::kTemplateId),
                           nullptr, InfoViewProc, 0);
    if (window == nullptr) return 1;
    RECT r{};
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    // Centres the window on the primary screen: 600 wide on 1920 puts the left edge at 960 - 300 =
    // 660.
    MoveWindow(window, GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2,
               GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, width, height, FALSE);
    ShowWindow(window, SW_SHOW);
    std::lock_guard<std::mutex> guard(viewLock);
    // Set last, so the hooks start queueing only after OnInitDialog has found the list controls.
    infoWindow = window;
    return 1;
}

void ShowRanges(const std::vector<InfoRangeRow>& ranges) {
    // Held across the queueing, so CloseInfoView can't delete the view in the meantime. That stays
    // brief, because the view only posts and doesn't wait for its window.
    std::lock_guard<std::mutex> guard(viewLock);
    if (infoView && infoWindow) infoView->QueueRanges(ranges);
}

int AppendLogLine(const char* text) {
    std::lock_guard<std::mutex> guard(viewLock);
    if (infoView && infoWindow && text) infoView->QueueLogLine(text);
    return 0;
}

HWND InfoViewWindow() {
    std::lock_guard<std::mutex> guard(viewLock);
    return infoWindow;
}

// Must run on the thread that opened the view, since DestroyWindow works only there.
void CloseInfoView() {
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(viewLock);
        window = infoWindow;
        infoWindow = nullptr;  // the hooks stop queueing from here on
    }
    if (window) {
        // Sent without viewLock, which InfoViewProc takes for each message. The view pointer is
        // still set at this point; with it cleared, these messages would create a new view.
        SendMessageW(window, WM_CLOSE, 0, 0);
        DestroyWindow(window);
    }
    InfoViewDlg* view = nullptr;
    {
        std::lock_guard<std::mutex> guard(viewLock);
        view = infoView;
        // Cleared under the lock before the delete, so a hook that was waiting finds null rather
        // than a deleted view.
        infoView = nullptr;
    }
    delete view;
}
