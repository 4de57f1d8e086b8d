// The user's hands for end-to-end tests: finds a process's windows on the X display and
// clicks, types and presses keys in them through xdotool (real X input events).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct XWindow {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The visible windows of process `pid`.
std::vector<XWindow> VisibleWindows(pid_t pid);
// The visible window of `pid` with this size; waits up to `seconds`.
bool WaitWindow(pid_t pid, int width, int height, int seconds, XWindow* found);
// True while no visible window of `pid` has this size (waits up to `seconds` for that).
bool WaitNoWindow(pid_t pid, int width, int height, int seconds);
// A visible window whose title is `title`, of any process; waits up to `seconds`.
bool WaitWindowNamed(const std::string& title, int seconds, XWindow* found);

// A left click at (x, y) of the window's client area.
bool Click(const XWindow& window, int x, int y);
// Keys as xdotool names them ("Return", "ctrl+a"), sent to the focused window.
// Moves the pointer to (x, y) of the screen in one jump (no motion in between), then
// gives the windows 0.15 s to see it.
bool MovePointer(int x, int y);
bool Keys(const std::string& keys);
// Gives the window the keyboard focus, then sends it the keys.
bool KeysTo(const XWindow& window, const std::string& keys);
// Asks the window to close as a window manager does (WM_DELETE_WINDOW).
bool CloseAsWindowManager(const XWindow& window);
bool TypeText(const std::string& text);

}  // namespace testsupport
