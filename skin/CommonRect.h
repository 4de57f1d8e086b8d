// A control's rectangle in its dialog's client area, with its size kept alongside.
#pragma once

#include "platform/win32.h"

class CommonRect {
public:
    CommonRect();
    CommonRect(int left, int top, int right, int bottom);
    CommonRect(const CommonRect& other);
    CommonRect& operator=(const CommonRect& other);
    virtual ~CommonRect();

    void SetRect(int left, int top, int right, int bottom);
    // Sets localRect to (0, 0, width, height) after a change of rect.
    void Recalc();
    RECT* GetRect() { return &rect; }
    RECT* GetLocalRect() { return &localRect; }
    int Width() const { return localRect.right; }
    int Height() const { return localRect.bottom; }
    // Grow or shrink on every side; left and top never go below 0.
    void Inflate(int d);
    void Deflate(int d);

    RECT rect;
    RECT localRect;
};
