/*
 * Carries the offline installer's progress text from a named shared-memory block to the setup's
 * timer. Creation publishes the block only once it is both mapped and zeroed. From then on each
 * read takes a private snapshot, which ParseProgressText turns into a number. One mutex covers
 * creating, reading and closing, so a read can't touch a view that another thread is unmapping.
 */
#include "install/ProgressChannel.h"

#include "app/ILog.h"
#include "install/OwnerOnlyDescriptor.h"

#include <cstdlib>
#include <cstring>
#include <vector>

ProgressChannel::~ProgressChannel() { CloseProgressChannel(); }

bool ProgressChannel::CreateProgressChannel(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(lock);
    // A second create leaves the open channel and its contents alone, so close it before opening
    // another.
    if (mapping != nullptr) return false;
    // The installer runs as the same user; nobody else may read or forge its progress.
    OwnerOnlyDescriptor ownerOnly;
    if (ownerOnly.Attributes() == nullptr) {
        WriteLog("Progress channel: no owner-only security (error %lu); no progress shown.\n",
                 static_cast<unsigned long>(GetLastError()));
        return false;
    }
    HANDLE made = CreateFileMappingW(INVALID_HANDLE_VALUE, ownerOnly.Attributes(), PAGE_READWRITE,
                                     0, kSize, name.c_str());
    // A null handle is the only sign of failure here. An existing name still yields a valid handle
    // and shows only in the last error, so no other call may come between the creation and that
    // check.
    if (made == nullptr) return false;
    // Someone else's block: neither cleared nor read. The installation goes on without
    // progress, as when the mapping fails; the installer still gets the name.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(made);
        WriteLog("Progress channel already exists; no progress shown.\n");
        return false;
    }
    void* mapped = MapViewOfFile(made, FILE_MAP_ALL_ACCESS, 0, 0, kSize);
    if (mapped == nullptr) {
        CloseHandle(made);
        return false;
    }
    std::memset(mapped, 0, kSize);
    // Both fields are set together and only after every step has succeeded, so they are either
    // both null or both valid.
    mapping = made;
    view = static_cast<char*>(mapped);
    return true;
}

void ProgressChannel::CloseProgressChannel() {
    std::lock_guard<std::mutex> guard(lock);
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    // Nulling both makes a repeated close harmless, the destructor's included, and lets a later
    // create succeed.
    view = nullptr;
    mapping = nullptr;
}

std::string ProgressChannel::ReadProgressText() {
    std::lock_guard<std::mutex> guard(lock);
    if (view == nullptr) return std::string();
    // The writer is another process: copy first, then look for the end.
    char copy[kSize];
    std::memcpy(copy, view, kSize);
    const void* end = std::memchr(copy, 0, kSize);
    // Without a NUL in the block the text is all 4096 bytes.
    size_t length =
        end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - copy) : kSize;
    return std::string(copy, length);
}

bool ProgressChannel::IsOpen() {
    std::lock_guard<std::mutex> guard(lock);
    return view != nullptr;
}

std::optional<int> ParseProgressText(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        if (colon == std::string::npos) colon = text.size();
        // "pos:425" gives "pos" and "425", hence 425 (42.5 percent). "pos:" gives a single part
        // and so no value.
        if (colon > start) parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    if (parts.size() != 2) return std::nullopt;
    long value = std::strtol(parts[1].c_str(), nullptr, 10);
    if (value < 0 || value > 1000) return std::nullopt;
    return static_cast<int>(value);
}
