// Lets a build add something that follows the setup window's pages (the demo build saves a
// picture of each); nothing follows them by default.
#pragma once

#include "platform/win32.h"

using PageObserver = void (*)(HWND window, int page);

// The page given to the observer when the window is about to close (while it still shows
// its last page): what follows the pages finishes with the window then.
constexpr int kPageWindowClosing = -1;

// Set before the dialog opens.
void SetPageObserver(PageObserver observer);
// Called by the dialog after it switched to `page`.
void NotifyPageChange(HWND window, int page);
// Called by the dialog before it hides its window to close.
void NotifyWindowClosing(HWND window);
