// The skin's keyboard focus mark: a 1-pixel outline with rounded corners.
#pragma once

#include "platform/win32.h"

// Draws the outline just inside `area` in `colour`.
void DrawFocusMark(HDC hdc, const RECT& area, COLORREF colour);
