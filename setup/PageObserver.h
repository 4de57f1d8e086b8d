// Lets a build add something that follows the setup window's pages (the demo build saves a
// picture of each); nothing follows them by default.
#pragma once

#include "platform/win32.h"

using PageObserver = void (*)(HWND window, int page);

// Set before the dialog opens.
void SetPageObserver(PageObserver observer);
// Called by the dialog after it switched to `page`.
void NotifyPageChange(HWND window, int page);
