// Rectangle helpers and rectangular regions.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

using namespace platform::gdi;

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* source) {
    if (dest == nullptr || source == nullptr) return FALSE;
    *dest = *source;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Moves each edge outward, so the width grows by twice dx: 10..20 with dx 2 becomes 8..22.
// Negative amounts shrink the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

// Right and bottom are exclusive, so equal edges already mean empty, as do inverted ones. Null
// counts as empty too.
BOOL IsRectEmpty(const RECT* rect) {
    return rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Computed in a local, so dest may be a or b. Spans 0..10 and 10..20 only touch: left and
    // right both become 10, which is empty.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (dest == nullptr || a == nullptr || b == nullptr) return FALSE;
    // An empty rectangle adds nothing to the union, wherever its corners lie. When both are empty,
    // dest receives b and the result is FALSE.
    if (IsRectEmpty(a)) return CopyRect(dest, b) && !IsRectEmpty(b);
    if (IsRectEmpty(b)) return CopyRect(dest, a);
    *dest = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                 std::max(a->bottom, b->bottom)};
    return TRUE;
}

// Half-open test: in 0..10, 0 hits and 10 misses, so a point on the shared edge of two adjacent
// rectangles belongs to one of them.
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* region = new Region();
    // The corners may come in either order; storing them sorted keeps the emptiness and hit tests
    // valid.
    region->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom)};
    return static_cast<HRGN>(Register(region));
}

// Checks the kind before the downcast, since a valid handle may name a brush or font; those give
// null like an unknown handle.
static Region* RegionFrom(HRGN handle) {
    GdiObject* o = FromHandle(handle);
    return o && o->kind == ObjectKind::Region ? static_cast<Region*>(o) : nullptr;
}

BOOL PtInRegion(HRGN handle, int x, int y) {
    Region* region = RegionFrom(handle);
    return region && PtInRect(&region->rect, POINT{x, y});
}

int GetRgnBox(HRGN handle, LPRECT rect) {
    Region* region = RegionFrom(handle);
    if (region == nullptr || rect == nullptr) return ERROR;
    *rect = region->rect;
    return IsRectEmpty(rect) ? NULLREGION : SIMPLEREGION;
}

// Only the combinations that keep a rectangle are exact; others keep the bounding box.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
    Region* d = RegionFrom(dest);
    Region* a = RegionFrom(source1);
    Region* b = RegionFrom(source2);
    if (d == nullptr || a == nullptr) return ERROR;
    RECT result = a->rect;
    if (mode == RGN_AND && b) IntersectRect(&result, &a->rect, &b->rect);
    if (mode == RGN_OR && b) UnionRect(&result, &a->rect, &b->rect);
    // Stored only after the result is complete, so dest may be the same region as either source.
    d->rect = result;
    return IsRectEmpty(&result) ? NULLREGION : SIMPLEREGION;
}
