/*
 * Turns mouse events into a look and a click. The mouse handlers set state to 0 normal, 1 hover or
 * 2 pressed, and SetEnabled sets 3 for disabled; Draw uses that number to index the state colours
 * and bitmaps. A press followed by a release inside the rectangle becomes a WM_COMMAND to the
 * owner.
 */
#include "skin/ButtonCtrlEx.h"

using Guard = std::lock_guard<std::recursive_mutex>;

ButtonCtrlEx::ButtonCtrlEx(HWND owner, int left, int top, int right, int bottom)
    : CommonCtrl(owner, left, top, right, bottom) {
    state = 0;
    pressed = false;
    useBitmap = 0;
    SetStateColors(0x333333, 0x666666, 0x111111, 0x999999);
    SetStateBitmaps(nullptr, nullptr, nullptr, nullptr);
}

void ButtonCtrlEx::SetEnabled(bool value) {
    Guard guard(lock);
    enabled = value;
    if (!value) state = 3;
}

int ButtonCtrlEx::OnMouseMove(int x, int y) {
    Guard guard(lock);
    if (!enabled || !visible) return 0;
    if (HitTest(x, y)) {
        state = pressed ? 2 : 1;
        return 1;
    }
    state = 0;
    pressed = false;
    return 0;
}

int ButtonCtrlEx::OnLButtonDown(int x, int y) {
    Guard guard(lock);
    if (!enabled || !visible) return 0;
    if (HitTest(x, y)) {
        pressed = true;
        state = 2;
        return 1;
    }
    state = 0;
    pressed = false;
    return 0;
}

int ButtonCtrlEx::OnLButtonUp(int x, int y) {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    {
        // The lock is let go before SendMessageW, which returns only after the owner's handler has
        // run; holding it would block a repaint thread for that long.
        Guard guard(lock);
        if (!enabled || !visible || !pressed) return 0;
        pressed = false;
        if (!HitTest(x, y)) {
            state = 0;
            return 0;
        }
        // The state changes before the command, so a dialog the command opens sees hover.
        state = 1;
        // A grouped button reports its group first: groupId 5 and id 2 send wParam 5, lParam 2.
        // The default groupId -1 sends the id alone.
        if (groupId >= 0) {
            wParam = static_cast<WPARAM>(groupId);
            lParam = id;
        } else {
            wParam = static_cast<WPARAM>(id);
        }
    }
    SendMessageW(owner, WM_COMMAND, wParam, lParam);
    return 1;
}

// Also sets textColor, so it must run before the text and the focus mark are drawn. A state
// outside 0 to 3 keeps the old colour and gives null.
HBITMAP ButtonCtrlEx::TakeStateLook(HBITMAP const images[4]) {
    if (state >= 0 && state <= 3) {
        textColor = stateColors[state];
        return images[state];
    }
    return nullptr;
}

int ButtonCtrlEx::Draw(HDC hdc) {
    Guard guard(lock);
    if (!visible) return 0;
    HBITMAP image = TakeStateLook(stateBitmaps);
    if (hdc == nullptr) return 0;
    if (useBitmap) DrawBitmap(hdc, image);
    if (!text.empty()) {
        DrawTextIn(hdc, rect.rect, font);
        drawnRect = rect.rect;
    }
    DrawFocusMark(hdc);
    return 1;
}

void ButtonCtrlEx::SetDefault(bool value) {
    Guard guard(lock);
    isDefault = value;
}

const wchar_t* ButtonCtrlEx::WindowClass() { return L"button"; }

DWORD ButtonCtrlEx::WindowStyle() {
    Guard guard(lock);
    return WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

// A button with a label gets the mark inside its face; an image alone, around it.
RECT ButtonCtrlEx::FocusRect() {
    RECT area = rect.rect;
    if (!text.empty()) InflateRect(&area, -3, -3);
    return area;
}
