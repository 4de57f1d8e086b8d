/*
 * Drives windows on the X display by running xdotool commands through the shell and reading their
 * output; only the close request talks to Xlib directly. Searches give window ids, each id is
 * completed with its position and size, and the waiting functions repeat such a search until it
 * matches or time runs out.
 */
#include "tests/support/XTool.h"

#include "tests/support/CommandRun.h"
#include "tests/support/SetupRun.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <X11/Xlib.h>

namespace testsupport {

namespace {

bool Run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return false;
    std::string text;
    char buffer[512];
    // Reads to the end before pclose, so a command with much output does not stall on a full pipe.
    // fread may return less than a full buffer, hence the explicit length.
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    int status = pclose(pipe);
    if (output != nullptr) *output = text;
    return status == 0;
}

// Parses lines of the form KEY=number: "WIDTH=640" splits at the equals sign and sets width to
// 640. Lines with other keys are passed over.
bool Geometry(XWindow* window) {
    std::string text;
    if (!Run("xdotool getwindowgeometry --shell " + window->id, &text)) return false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") window->x = value;
        if (key == "Y") window->y = value;
        if (key == "WIDTH") window->width = value;
        if (key == "HEIGHT") window->height = value;
    }
    return true;
}

std::vector<XWindow> Search(const std::string& query) {
    std::string text;
    // The result is not checked, because xdotool also reports failure when nothing matches; the
    // output is then empty and so is the list.
    Run("xdotool search --onlyvisible " + query, &text);
    std::vector<XWindow> windows;
    std::istringstream ids(text);
    for (std::string id; ids >> id;) {
        XWindow window;
        window.id = id;
        // A window can close between the search and this query, and is then left out.
        if (Geometry(&window)) windows.push_back(window);
    }
    return windows;
}

// Takes the first window whose width and height both match exactly. `found` may be null when only
// the presence matters, and stays untouched without a match.
bool FindSized(pid_t pid, int width, int height, XWindow* found) {
    for (const XWindow& window : VisibleWindows(pid)) {
        if (window.width == width && window.height == height) {
            if (found != nullptr) *found = window;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<XWindow> VisibleWindows(pid_t pid) { return Search("--pid " + std::to_string(pid)); }

bool WaitWindow(pid_t pid, int width, int height, int seconds, XWindow* found) {
    return WaitUntil([&] { return FindSized(pid, width, height, found); }, seconds);
}

bool WaitNoWindow(pid_t pid, int width, int height, int seconds) {
    // A process with no visible windows at all also satisfies this.
    return WaitUntil([&] { return !FindSized(pid, width, height, nullptr); }, seconds);
}

bool WaitWindowNamed(const std::string& title, int seconds, XWindow* found) {
    return WaitUntil(
        [&] {
            // xdotool treats the name as a regular expression. The anchors demand the whole title,
            // so "Setup" does not match "Setup - Help", and special characters in `title` act as
            // pattern characters.
            std::vector<XWindow> windows = Search("--name " + ShellQuote("^" + title + "$"));
            if (windows.empty()) return false;
            *found = windows.front();
            return true;
        },
        seconds);
}

bool Click(const XWindow& window, int x, int y) {
    // Moving first lets the control see the pointer enter before the press, as a hand would.
    return Run("xdotool mousemove --window " + window.id + " " + std::to_string(x) + " " +
               std::to_string(y) + " sleep 0.15 mousedown 1 sleep 0.1 mouseup 1 sleep 0.1");
}

bool MovePointer(int x, int y) {
    return Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.15");
}

bool Keys(const std::string& keys) { return Run("xdotool key --delay 40 " + keys); }

bool KeysTo(const XWindow& window, const std::string& keys) {
    // The pause after the focus change gives the window time to take it before the first key
    // arrives.
    return Run("xdotool windowfocus " + window.id + " sleep 0.2 key --delay 60 " + keys +
               " sleep 0.1");
}

bool CloseAsWindowManager(const XWindow& window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // xdotool prints window ids in decimal.
    const ::Window id = std::strtoul(window.id.c_str(), nullptr, 10);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 means the data is read as longs, so the values go into data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. The result
    // tells only that the request was sent; the window may still be open when this returns.
    const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

bool TypeText(const std::string& text) { return Run("xdotool type --delay 20 " + ShellQuote(text)); }

}  // namespace testsupport
