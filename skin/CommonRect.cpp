/*
 * Keeps a rectangle together with its size, stored as a copy moved to the origin. Width and Height
 * read that copy, so SetRect, Inflate and Deflate end with Recalc.
 */
#include "skin/CommonRect.h"

#include <algorithm>

CommonRect::CommonRect() : rect{0, 0, 0, 0}, localRect{0, 0, 0, 0} {}

CommonRect::CommonRect(int left, int top, int right, int bottom)
    : rect{left, top, right, bottom}, localRect{} {
    Recalc();
}

CommonRect::CommonRect(const CommonRect& other) : rect(other.rect), localRect(other.localRect) {}

CommonRect& CommonRect::operator=(const CommonRect& other) {
    rect = other.rect;
    localRect = other.localRect;
    return *this;
}

CommonRect::~CommonRect() {}

void CommonRect::SetRect(int left, int top, int right, int bottom) {
    rect = RECT{left, top, right, bottom};
    Recalc();
}

void CommonRect::Recalc() {
    localRect = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

void CommonRect::Inflate(int d) {
    // Clamping at 0 can make the growth uneven: left 3 and right 50 inflated by 5 give 0 and 55,
    // so the width grows by 8, not 10.
    rect.left = std::max<LONG>(rect.left - d, 0);
    rect.top = std::max<LONG>(rect.top - d, 0);
    rect.right += d;
    rect.bottom += d;
    Recalc();
}

void CommonRect::Deflate(int d) {
    rect.left = std::max<LONG>(rect.left + d, 0);
    rect.top = std::max<LONG>(rect.top + d, 0);
    rect.right -= d;
    rect.bottom -= d;
    Recalc();
}
