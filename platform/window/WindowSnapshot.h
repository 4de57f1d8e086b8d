// Stand-in extras for tests and tools, not part of the Win32 subset: a window's picture
// or back buffer as a PNG or as pixels, running the message loop for a while, and feeding a
// dialog the keys its user would press.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes the window's picture, as its user sees it, to a PNG file: the back buffer
// (client area) with the visible child windows drawn over it at their places.
bool SaveWindowPng(HWND hwnd, const char* path);
// That picture as 0x00RRGGBB pixels, rows from the top.
bool GetWindowPicture(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height);
// The whole screen as its user sees it (with a compositor, what the compositor
// shows), as 0x00RRGGBB pixels, rows from the top.
bool GetScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height);
// Writes a bitmap to a PNG file; works without a display.
bool SaveBitmapPng(HBITMAP bitmap, const char* path);
// Copies the back buffer alone (what the window's own painting drew) as 0x00RRGGBB
// pixels, rows from the top.
bool GetWindowPixels(HWND hwnd, std::vector<uint32_t>& pixels, int& width, int& height);

// True when windows can be created (a display could be opened).
bool DisplayAvailable();
// Runs the main loop on the calling (main) thread: everything pending now, or
// until `done` returns true or `timeoutMs` has passed. Returns done()'s last value.
void PumpMessages();
bool PumpUntil(bool (*done)(void*), void* context, unsigned timeoutMs);
template <typename F>
bool PumpUntil(F done, unsigned timeoutMs) {
    return PumpUntil([](void* f) { return (*static_cast<F*>(f))(); }, &done, timeoutMs);
}
// Delivers a key press to a window as the keyboard would (VK_RETURN, VK_ESCAPE).
void PressKey(HWND hwnd, UINT virtualKey);

// The plain message box (MessageBoxW) open now: false when none is; otherwise its
// caption and text. Callable from any thread.
bool OpenMessageBox(std::wstring* caption, std::wstring* text);
// Answers the open plain message box as a press on the button with that id (IDOK...)
// would; false when none is open.
bool AnswerMessageBox(int id);

// The folder browser (SHBrowseForFolderW) open now, as its user sees it.
struct FolderBrowserView {
    std::wstring title;        // the window's title
    std::wstring instruction;  // the text shown inside, above the folders
    std::wstring folder;       // the folder it shows
    int width = 0, height = 0;
};
// False when no folder browser is open. Callable from any thread.
bool OpenFolderBrowser(FolderBrowserView* view);
// Saves the open folder browser as it shows on the screen; false when none is open.
bool SaveFolderBrowserPicture(const std::string& png);
// Ends the open folder browser as its OK (true) or Cancel button would.
bool AnswerFolderBrowser(bool ok);

}  // namespace platform
