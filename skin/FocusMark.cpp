#include "skin/FocusMark.h"

void DrawFocusMark(HDC hdc, const RECT& area, COLORREF colour) {
    const LONG left = area.left, top = area.top, right = area.right - 1, bottom = area.bottom - 1;
    if (right - left < 4 || bottom - top < 4) return;
    HBRUSH brush = CreateSolidBrush(colour);
    auto fill = [&](LONG l, LONG t, LONG r, LONG b) {
        RECT line{l, t, r, b};
        FillRect(hdc, &line, brush);
    };
    // The straight edges stop two pixels short of each corner; one pixel on the diagonal
    // rounds it.
    fill(left + 2, top, right - 1, top + 1);
    fill(left + 2, bottom, right - 1, bottom + 1);
    fill(left, top + 2, left + 1, bottom - 1);
    fill(right, top + 2, right + 1, bottom - 1);
    fill(left + 1, top + 1, left + 2, top + 2);
    fill(right - 1, top + 1, right, top + 2);
    fill(left + 1, bottom - 1, left + 2, bottom);
    fill(right - 1, bottom - 1, right, bottom);
    DeleteObject(brush);
}
