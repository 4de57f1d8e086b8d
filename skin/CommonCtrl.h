// The base of every skinned control: a rectangle in a dialog's client area with a
// text, a font, colours and images per state, drawn into the DC the dialog gives it.
// A control is drawn by its dialog's repaint thread while the dialog thread changes
// it, so every field is read and written under the control's lock.
#pragma once

#include "skin/CommonRect.h"

#include "platform/win32.h"

#include <mutex>
#include <string>

class CommonCtrl {
public:
    CommonCtrl(HWND owner, int left, int top, int right, int bottom);
    CommonCtrl(const CommonCtrl&) = delete;
    CommonCtrl& operator=(const CommonCtrl&) = delete;
    virtual ~CommonCtrl();

    virtual int Draw(HDC hdc) = 0;
    virtual void SetId(int id);
    virtual int GetId();
    virtual void SetGroupId(int groupId);
    virtual int GetGroupId();
    virtual void SetText(const wchar_t* text);
    virtual std::wstring GetText();
    virtual void SetFont(HFONT font);
    virtual void SetTextColor(COLORREF colour);
    virtual void SetTextFormat(UINT flags);
    virtual void FillSolid(HDC hdc, const RECT* rect, COLORREF colour);
    virtual void SetVisible(bool visible);
    virtual bool IsVisible();
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled();
    virtual HWND GetOwner();
    // The embedded rectangle; callers that change it in place call Recalc().
    virtual CommonRect* GetRect();
    virtual void SetRect(const RECT* rect);
    virtual RECT* GetDrawnRect(RECT* out);
    // Both edges inclusive: the right and bottom edge pixels count as inside.
    virtual bool HitTest(int x, int y);
    virtual void SetUseBitmap(int flag);
    virtual int GetUseBitmap();
    virtual void SetStateColors(COLORREF normal, COLORREF hover, COLORREF pressed,
                                COLORREF disabled);
    virtual void SetStateBitmaps(HBITMAP normal, HBITMAP hover, HBITMAP pressed, HBITMAP disabled);
    // Copy cx by cy pixels of the bitmap to (x, y); 1 when a handle is missing, else 0.
    virtual int DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y, int cx, int cy);
    // Copy the bitmap, unscaled and cut at the control's size, to its top-left corner.
    virtual int DrawBitmap(HDC hdc, HBITMAP bitmap);

    // The standard control this one acts as, for its child window (ControlWindow): the
    // window class and style, and BM_GETCHECK's answer.
    virtual const wchar_t* WindowClass();
    virtual DWORD WindowStyle();
    virtual int WindowCheckState();
    // The keyboard focus is on the control's window; the mark shows only while the dialog
    // shows focus cues (after a key, until the next click).
    void SetFocused(bool focused);
    // What the control's window reads to a screen reader: its text, or, for a control
    // drawn as a picture alone, the name given here.
    void SetWindowName(const std::wstring& name);
    std::wstring WindowName();
    bool HasFocus();
    void SetFocusCues(bool shown);

protected:
    // A 1-pixel rounded outline in the current text colour around FocusRect(), while the
    // control has the focus and the cues show. Called at the end of Draw, under the lock.
    void DrawFocusMark(HDC hdc);
    virtual RECT FocusRect();

    // Draws the text in `area` with the control's colour and the given font
    // (null keeps the DC's), then invalidates `area` on the owner when a font was
    // selected, so a window painted outside WM_PAINT is shown again.
    void DrawTextIn(HDC hdc, const RECT& area, HFONT withFont);

    std::recursive_mutex lock;
    int state = 0;
    bool pressed = false;
    COLORREF stateColors[4] = {0, 0, 0, 0};
    HBITMAP stateBitmaps[4] = {nullptr, nullptr, nullptr, nullptr};
    UINT textFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    int groupId = -1;
    int id = -1;
    HWND owner;
    CommonRect rect;
    std::wstring text;
    std::wstring windowName;
    bool visible = true;
    bool enabled = true;
    int useBitmap = 0;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    RECT drawnRect = {0, 0, 0, 0};
    bool focused = false;
    bool focusCues = false;
};
