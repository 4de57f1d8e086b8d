/*
 * Maps window messages to virtual hooks that derived dialogs override; the hooks do nothing here.
 * HandleMessage offers each message to OnMessage first and then adds the shared behaviour, so the
 * result for a mouse press decides between capturing the mouse and dragging the window.
 * OnInitDialog stores the window handle that GetDpiX, ScaleByDpi and SendClose rely on.
 */
#include "skin/CommonDlg.h"

CommonDlg::CommonDlg() {}

CommonDlg::~CommonDlg() {}

INT_PTR CommonDlg::OnInitDialog(HWND window) {
    hwnd = window;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // The design size is in pixels at 96 DPI: 400 becomes 600 at 144 DPI. hwnd must be set first,
    // as ScaleByDpi reads the DPI through it.
    if (useDesignSize) rect = RECT{0, 0, ScaleByDpi(designWidth), ScaleByDpi(designHeight)};
    int x = (screenWidth + rect.left - rect.right) / 2;
    int y = (screenHeight + rect.top - rect.bottom) / 2;
    MoveWindow(hwnd, x, y, rect.right - rect.left, rect.bottom - rect.top, FALSE);
    return 1;
}

INT_PTR CommonDlg::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs before the switch, so OnMessage sees WM_INITDIALOG before OnInitDialog has stored hwnd.
    INT_PTR result = OnMessage(message, wParam, lParam);
    switch (message) {
        case WM_INITDIALOG:
            // FALSE when the dialog placed the focus itself.
            return OnInitDialog(window);
        case WM_UPDATEUISTATE:
            // The high word says which cues change and the low word how. UIS_CLEAR removes the
            // hide flag, so it means that the cues are shown.
            if (HIWORD(wParam) & UISF_HIDEFOCUS) {
                if (LOWORD(wParam) == UIS_SET || LOWORD(wParam) == UIS_CLEAR) {
                    focusCues = LOWORD(wParam) == UIS_CLEAR;
                    OnFocusCues(focusCues);
                }
            }
            return result;
        case WM_CREATE:
            OnCreate();
            return 1;
        case WM_PAINT:
            OnPaint();
            return result;
        case WM_COMMAND: {
            WORD id = LOWORD(wParam);
            if ((id == IDOK && (closeCommands & kCloseOnOk)) ||
                (id == IDCANCEL && (closeCommands & kCloseOnCancel))) {
                EndDialog(window, 0);
                return 1;
            }
            return OnCommand(wParam, lParam);
        }
        case WM_LBUTTONDOWN:
            // The mouse is in use again: the focus mark goes until the next key.
            if (focusCues)
                SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
            if (result != 0) {
                OutputDebugStringA("WM_LBUTTONDOWN  SetCapture\n");
                // Capture keeps the release coming here even when the pointer has left the window,
                // so the pressed control hears of it.
                SetCapture(window);
            } else {
                // A press outside every control moves the borderless window.
                POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                // WM_NCLBUTTONDOWN takes screen coordinates, and HTCAPTION makes the system treat
                // the press as one on a title bar.
                ClientToScreen(window, &point);
                SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION,
                             MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
            }
            return result;
        case WM_LBUTTONUP:
            OutputDebugStringA("WM_LBUTTONDOWN  ReleaseCapture\n");
            ReleaseCapture();
            return result;
        case WM_MOUSEMOVE:
            // One request yields one WM_MOUSELEAVE, so the flag is cleared when that arrives and
            // the next move asks again. A failed request leaves it false and is retried.
            if (!trackingLeave) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, HOVER_DEFAULT};
                trackingLeave = TrackMouseEvent(&track) != FALSE;
            }
            return result;
        case WM_MOUSELEAVE:
            trackingLeave = false;
            return result;
    }
    return result;
}

INT_PTR CommonDlg::OnMessage(UINT, WPARAM, LPARAM) { return 0; }

INT_PTR CommonDlg::OnCommand(WPARAM, LPARAM) { return 0; }

INT_PTR CommonDlg::OnNotifyCommand(WPARAM, LPARAM) { return 0; }

void CommonDlg::OnPaint() {}

void CommonDlg::OnCreate() {}

void CommonDlg::OnFocusCues(bool) {}

int CommonDlg::GetDpiX() {
    HDC hdc = GetDC(hwnd);
    int dpi = GetDeviceCaps(hdc, LOGPIXELSX);
    ReleaseDC(hwnd, hdc);
    return dpi;
}

int CommonDlg::ScaleByDpi(int value) { return value * GetDpiX() / 96; }

void CommonDlg::FillSolid(HDC hdc, const RECT* rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, rect, brush);
    DeleteObject(brush);
}

void CommonDlg::SendClose() { SendMessageW(hwnd, WM_CLOSE, 0, 0); }
