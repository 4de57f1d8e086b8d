/*
 * Adds a checked flag to the button and lets it choose between two sets of four state images. Draw
 * gets the picture from CurrentImage, which also sets the text colour, then paints image, text and
 * focus mark in that order. A click only sends the base class's command; the flag changes through
 * SetChecked alone.
 */
#include "skin/CheckButtonCtrl.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CheckButtonCtrl::CheckButtonCtrl(HWND owner, int left, int top, int right, int bottom)
    : ButtonCtrlEx(owner, left, top, right, bottom) {}

void CheckButtonCtrl::SetChecked(int flag) {
    Guard guard(lock);
    checked = flag;
}

int CheckButtonCtrl::IsChecked() {
    Guard guard(lock);
    return checked;
}

void CheckButtonCtrl::SetCheckedBitmaps(HBITMAP normal, HBITMAP hover, HBITMAP pressedImage,
                                        HBITMAP disabled) {
    Guard guard(lock);
    checkedBitmaps[0] = normal;
    checkedBitmaps[1] = hover;
    checkedBitmaps[2] = pressedImage;
    checkedBitmaps[3] = disabled;
}

// Any nonzero flag picks the checked set; both sets share the state index and the state colours.
HBITMAP CheckButtonCtrl::CurrentImage() {
    return TakeStateLook(checked ? checkedBitmaps : stateBitmaps);
}

int CheckButtonCtrl::Draw(HDC hdc) {
    Guard guard(lock);
    if (!visible) return 0;
    HBITMAP image = CurrentImage();
    if (hdc == nullptr) return 0;
    if (useBitmap) DrawBitmap(hdc, image);
    if (!text.empty()) {
        DrawTextIn(hdc, rect.rect, font);
        drawnRect = rect.rect;
    }
    DrawFocusMark(hdc);
    return 1;
}

// The dialog flips the box in its command handler, as with a BS_CHECKBOX button.
DWORD CheckButtonCtrl::WindowStyle() { return WS_TABSTOP | BS_CHECKBOX; }

int CheckButtonCtrl::WindowCheckState() { return IsChecked() ? BST_CHECKED : BST_UNCHECKED; }
