/*
 * Holds what the controls share: the setters only store values under the lock, and a change shows
 * at the next Draw, which a subclass builds from DrawBitmap, DrawTextIn and DrawFocusMark. The
 * lock is recursive because some of these methods take it again while Draw already holds it.
 */
#include "skin/CommonCtrl.h"

#include "skin/FocusMark.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CommonCtrl::CommonCtrl(HWND owner, int left, int top, int right, int bottom)
    : owner(owner), rect(left, top, right, bottom) {}

CommonCtrl::~CommonCtrl() {}

void CommonCtrl::SetId(int value) {
    Guard guard(lock);
    id = value;
}

int CommonCtrl::GetId() {
    Guard guard(lock);
    return id;
}

void CommonCtrl::SetGroupId(int value) {
    Guard guard(lock);
    groupId = value;
}

int CommonCtrl::GetGroupId() {
    Guard guard(lock);
    return groupId;
}

void CommonCtrl::SetText(const wchar_t* value) {
    Guard guard(lock);
    // Null becomes the empty string, since a std::wstring cannot be assigned from a null pointer.
    text = value ? value : L"";
}

std::wstring CommonCtrl::GetText() {
    Guard guard(lock);
    return text;
}

void CommonCtrl::SetWindowName(const std::wstring& name) {
    Guard guard(lock);
    windowName = name;
}

std::wstring CommonCtrl::WindowName() {
    Guard guard(lock);
    return text.empty() ? windowName : text;
}

// Only the handle is stored and nothing here deletes it, so the caller must keep the font alive
// while the control draws with it.
void CommonCtrl::SetFont(HFONT value) {
    Guard guard(lock);
    font = value;
}

void CommonCtrl::SetTextColor(COLORREF colour) {
    Guard guard(lock);
    textColor = colour;
}

void CommonCtrl::SetTextFormat(UINT flags) {
    Guard guard(lock);
    textFormat = flags;
}

void CommonCtrl::FillSolid(HDC hdc, const RECT* area, COLORREF colour) {
    // The brush serves one fill and is deleted here; GDI objects left behind count against the
    // process's limit.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, area, brush);
    DeleteObject(brush);
}

void CommonCtrl::SetVisible(bool value) {
    Guard guard(lock);
    visible = value;
}

bool CommonCtrl::IsVisible() {
    Guard guard(lock);
    return visible;
}

void CommonCtrl::SetEnabled(bool value) {
    Guard guard(lock);
    enabled = value;
}

bool CommonCtrl::IsEnabled() {
    Guard guard(lock);
    return enabled;
}

HWND CommonCtrl::GetOwner() { return owner; }

CommonRect* CommonCtrl::GetRect() { return &rect; }

void CommonCtrl::SetRect(const RECT* value) {
    if (value == nullptr) return;
    Guard guard(lock);
    rect.SetRect(value->left, value->top, value->right, value->bottom);
}

RECT* CommonCtrl::GetDrawnRect(RECT* out) {
    Guard guard(lock);
    if (out) *out = drawnRect;
    return out;
}

// With left 10 and right 20, x from 10 to 20 hits, which is eleven columns; two controls that
// share an edge both hit there.
bool CommonCtrl::HitTest(int x, int y) {
    Guard guard(lock);
    return x >= rect.rect.left && x <= rect.rect.right && y >= rect.rect.top &&
           y <= rect.rect.bottom;
}

void CommonCtrl::SetUseBitmap(int flag) {
    Guard guard(lock);
    useBitmap = flag;
}

int CommonCtrl::GetUseBitmap() {
    Guard guard(lock);
    return useBitmap;
}

void CommonCtrl::SetStateColors(COLORREF normal, COLORREF hover, COLORREF pressedColour,
                                COLORREF disabled) {
    Guard guard(lock);
    stateColors[0] = normal;
    stateColors[1] = hover;
    stateColors[2] = pressedColour;
    stateColors[3] = disabled;
}

void CommonCtrl::SetStateBitmaps(HBITMAP normal, HBITMAP hover, HBITMAP pressedImage,
                                 HBITMAP disabled) {
    Guard guard(lock);
    stateBitmaps[0] = normal;
    stateBitmaps[1] = hover;
    stateBitmaps[2] = pressedImage;
    stateBitmaps[3] = disabled;
}

int CommonCtrl::DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y, int cx, int cy) {
    if (hdc == nullptr || bitmap == nullptr) return 1;
    HDC memory = CreateCompatibleDC(nullptr);
    // BitBlt reads from a DC, so the bitmap is selected into a temporary one. It is selected out
    // again afterwards, since a bitmap can be in only one DC at a time.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(hdc, x, y, cx, cy, memory, 0, 0, SRCCOPY);
    if (previous) SelectObject(memory, previous);
    DeleteDC(memory);
    return 0;
}

int CommonCtrl::DrawBitmap(HDC hdc, HBITMAP bitmap) {
    if (hdc == nullptr || bitmap == nullptr) return 1;
    Guard guard(lock);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Width() and Height() come from localRect, so a rectangle changed in place is copied at its
    // old size until Recalc() runs.
    BitBlt(hdc, rect.rect.left, rect.rect.top, rect.Width(), rect.Height(), memory, 0, 0, SRCCOPY);
    if (previous) SelectObject(memory, previous);
    DeleteDC(memory);
    return 0;
}

// Reads text and textColor without taking the lock itself, so the calling Draw must hold it.
void CommonCtrl::DrawTextIn(HDC hdc, const RECT& area, HFONT withFont) {
    SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, textColor);
    RECT box = area;
    if (withFont) {
        HGDIOBJ previous = SelectObject(hdc, withFont);
        DrawTextW(hdc, text.c_str(), -1, &box, textFormat);
        SelectObject(hdc, previous);
        InvalidateRect(owner, &area, FALSE);
    } else {
        DrawTextW(hdc, text.c_str(), -1, &box, textFormat);
    }
}

const wchar_t* CommonCtrl::WindowClass() { return L"static"; }

// SS_NOPREFIX keeps an ampersand in the text from being taken as a shortcut mark.
DWORD CommonCtrl::WindowStyle() { return SS_LEFT | SS_NOPREFIX; }

int CommonCtrl::WindowCheckState() { return BST_UNCHECKED; }

void CommonCtrl::SetFocused(bool value) {
    Guard guard(lock);
    focused = value;
}

bool CommonCtrl::HasFocus() {
    Guard guard(lock);
    return focused;
}

void CommonCtrl::SetFocusCues(bool shown) {
    Guard guard(lock);
    focusCues = shown;
}

RECT CommonCtrl::FocusRect() { return rect.rect; }

void CommonCtrl::DrawFocusMark(HDC hdc) {
    // FocusRect is virtual, so a control kind can place its own mark. In a button, textColor is by
    // now the colour of the current state, and the mark follows it.
    if (hdc == nullptr || !focused || !focusCues || !visible) return;
    ::DrawFocusMark(hdc, FocusRect(), textColor);
}
