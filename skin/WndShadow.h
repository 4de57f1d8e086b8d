// A soft drop shadow for a borderless window: a layered, click-through popup behind
// the window, a little larger than it, whose per-pixel alpha image follows the
// window's shape. The window's procedure is subclassed so the shadow follows moves,
// resizing, minimising and hiding. Without layered windows (no compositor) nothing is
// created and the window works unchanged.
#pragma once

#include "platform/win32.h"

#include <cstdint>

class CWndShadow {
public:
    // Once per process, before any shadowed window exists. False when it already ran
    // or layered windows are not available.
    static bool InitializeShadows(HINSTANCE instance);

    CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;
    virtual ~CWndShadow();

    // Called with the window on every message it gets; only the first call acts.
    void Attach(HWND dialogWindow);

    // The shadow image of a window of `dialogRect`'s size: 0xAARRGGBB premultiplied,
    // rows bottom-up, (width + 2 * size) by (height + 2 * size) pixels.
    void MakeShadow(uint32_t* pixels, HWND dialogWindow, const RECT& dialogRect);

    HWND ShadowWindow() const { return shadowWindow; }
    int Size() const { return size; }
    int Sharpness() const { return sharpness; }
    int Darkness() const { return darkness; }
    COLORREF Color() const { return color; }
    void SetLook(int newSize, int newSharpness, int newDarkness, int newOffsetX, int newOffsetY);

    enum Status : uint8_t {
        kEnabled = 1,
        kShadowVisible = 2,
        kParentVisible = 4,
        kDisabledByComposition = 8,
    };
    uint8_t GetStatus() const { return status; }

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnDialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Show(HWND dialogWindow);
    void Hide();
    void Update(HWND dialogWindow);
    void MoveToDialog(HWND dialogWindow);
    bool Active() const;

    HWND shadowWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    WNDPROC previousProc = nullptr;
    uint8_t status = 0;
    uint8_t darkness = 30;
    uint8_t sharpness = 30;
    int8_t size = 30;
    int8_t offsetX = 0;
    int8_t offsetY = 0;
    LPARAM lastSize = 50;
    uint8_t updatePending = 0;
    COLORREF color = RGB(50, 50, 50);
    int attached = 0;
};
