/*
 * Keeps open read handles in a process-wide map keyed by path, so a hold lasts until Release and
 * needs no object to own it. A mutex guards the map.
 */
#include "download/transfer/HandOffHold.h"

#include "app/ILog.h"
#include "platform/win32.h"

#include <map>
#include <mutex>

namespace {

std::mutex holdsLock;
std::map<std::wstring, HANDLE>& Holds() {
    static std::map<std::wstring, HANDLE> holds;
    return holds;
}

}  // namespace

bool HandOffHold::Take(const std::wstring& path) {
    // Drops an older hold on this path first; overwriting its map entry would lose the handle
    // without closing it.
    Release(path);
    // Sharing for reading alone makes this fail while a writing handle is still open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        WriteLog(
            "Download_EndDownload : the finished file cannot be held until the hand-off, "
            "error %u.\n",
            static_cast<unsigned>(GetLastError()));
        return false;
    }
    std::lock_guard<std::mutex> guard(holdsLock);
    Holds()[path] = file;
    return true;
}

void HandOffHold::Release(const std::wstring& path) {
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        std::lock_guard<std::mutex> guard(holdsLock);
        auto found = Holds().find(path);
        if (found == Holds().end()) return;
        file = found->second;
        Holds().erase(found);
    }
    CloseHandle(file);
}
