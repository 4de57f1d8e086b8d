// The shared-memory block through which the offline installer reports its progress as
// "pos:N" (N in tenths of a percent). Created by us, written by the installer.
#pragma once

#include "platform/win32.h"

#include <mutex>
#include <optional>
#include <string>

class ProgressChannel {
public:
    static constexpr DWORD kSize = 4096;

    ProgressChannel() = default;
    ProgressChannel(const ProgressChannel&) = delete;
    ProgressChannel& operator=(const ProgressChannel&) = delete;
    ~ProgressChannel();

    // False when a channel is already open, the mapping fails or a block of that name
    // already exists (someone else's: neither cleared nor read). The block is the running
    // user's alone and starts zeroed.
    bool CreateProgressChannel(const std::wstring& name);
    void CloseProgressChannel();
    // The text up to its NUL, and never past the block's end. Empty without a channel.
    std::string ReadProgressText();
    bool IsOpen();

private:
    std::mutex lock;  // the timer reads while the install worker may close
    HANDLE mapping = nullptr;
    char* view = nullptr;
};

// The progress value of a channel text: split at ":" dropping empty parts; exactly two
// parts give the second as a decimal number (0 when it is not one). Nothing for any
// other text and for values outside 0..1000.
std::optional<int> ParseProgressText(const std::string& text);
