/*
 * Computes a soft shadow image from a window's outline and shows it in a layered popup that tracks
 * the window. InitializeShadows must run first, since it finds the system functions and registers
 * the popup's class. Attach then creates the popup, records the window in a shared map and
 * replaces its procedure. From there SubclassProc looks up the shadow object for a window, and
 * OnDialogMessage decides whether to move, redraw, show or hide the popup before or after
 * forwarding the message. Update does the redrawing, with MakeShadow filling in the pixels.
 */
#include "skin/WndShadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

typedef BOOL(WINAPI* UpdateLayeredWindowFn)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                            BLENDFUNCTION*, DWORD);
typedef HRESULT(WINAPI* DwmIsCompositionEnabledFn)(BOOL*);

// While this is null, Attach creates no popup and Update draws nothing.
UpdateLayeredWindowFn updateLayeredWindow = nullptr;
DwmIsCompositionEnabledFn dwmIsCompositionEnabled = nullptr;
bool dwmLoaded = false;
bool initialized = false;
HINSTANCE shadowInstance = nullptr;
const wchar_t kShadowClass[] = L"BriselShadowWnd";

std::map<HWND, CWndShadow*>& Shadows() {
    static std::map<HWND, CWndShadow*> shadows;
    return shadows;
}

// A row's horizontal extent; left > right marks an empty row.
struct Span {
    // Both ends are inclusive, so left 3 and right 5 cover three pixels.
    int left, right;
    bool Empty() const { return left > right; }
    bool Covers(int x) const { return x >= left && x <= right; }
};
// Lies far outside real window coordinates, so taking the larger left or smaller right against an
// empty row gives an empty row again.
constexpr int kFar = 1 << 20;
constexpr Span kEmpty{kFar, -kFar};

// Colour channels are premultiplied by alpha, as layered windows require. Alpha 30 with colour 50,
// 50, 50 gives 50 * 30 / 255 = 5 per channel, so 0x1E050505. Alpha sits in the top byte, which
// lets pixels of one colour be compared as plain integers.
uint32_t ShadowPixel(int alpha, COLORREF colour) {
    uint32_t a = static_cast<uint32_t>(alpha);
    uint32_t r = GetRValue(colour) * a / 255, g = GetGValue(colour) * a / 255,
             b = GetBValue(colour) * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

// Pulls every span one pixel inside its own and its neighbours' outline.
void Erode(std::vector<Span>& spans) {
    // Rows are read from this copy. Reading rows already narrowed in the same pass would carry the
    // erosion down the whole shape.
    std::vector<Span> source = spans;
    for (size_t i = 0; i < spans.size(); ++i) {
        int left = source[i].left, right = source[i].right;
        // A row from 10 to 20 beside one from 12 to 18 is first cut to 12..18, then ends as
        // 13..17. The first and last rows have just one neighbour to respect.
        if (i > 0)
            left = std::max(left, source[i - 1].left), right = std::min(right, source[i - 1].right);
        if (i + 1 < source.size())
            left = std::max(left, source[i + 1].left), right = std::min(right, source[i + 1].right);
        // A one-pixel row such as 5..5 becomes 6..4, which Empty() already reports as empty.
        spans[i] = (left >= kFar || right <= -kFar) ? kEmpty : Span{left + 1, right - 1};
    }
}

}  // namespace

bool CWndShadow::InitializeShadows(HINSTANCE instance) {
    // The flag is set before the work starts, so a failed first attempt is not repeated.
    if (initialized) return false;
    initialized = true;
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    if (user32 == nullptr) user32 = LoadLibraryW(L"USER32.DLL");
    updateLayeredWindow = reinterpret_cast<UpdateLayeredWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "UpdateLayeredWindow")));
    if (updateLayeredWindow == nullptr) return false;
    // The library stays loaded because its function is called later, when composition changes. If
    // it is absent, the pointer stays null and composition is treated as off.
    if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
        dwmLoaded = true;
        dwmIsCompositionEnabled = reinterpret_cast<DwmIsCompositionEnabledFn>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    }
    shadowInstance = instance;
    WNDCLASSEXW shadowClass{};
    shadowClass.cbSize = sizeof(shadowClass);
    shadowClass.style = CS_HREDRAW | CS_VREDRAW;
    shadowClass.lpfnWndProc = DefWindowProcW;
    shadowClass.hInstance = instance;
    shadowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    shadowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    shadowClass.lpszClassName = kShadowClass;
    RegisterClassExW(&shadowClass);
    return true;
}

CWndShadow::CWndShadow() {}

// A shadow that goes before its window gives the window its own procedure back, so
// the window never calls into a destroyed object.
CWndShadow::~CWndShadow() {
    for (auto it = Shadows().begin(); it != Shadows().end();) {
        if (it->second != this) {
            ++it;
            continue;
        }
        if (previousProc && IsWindow(it->first))
            SetWindowLongPtrW(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
        it = Shadows().erase(it);
    }
    // The handle may be the -1 marker, which it holds before a popup exists and after WM_DESTROY,
    // so it is tested first.
    if (IsWindow(shadowWindow)) DestroyWindow(shadowWindow);
}

// Size is clamped to its signed byte and the other two to 0..255, so a size of 200 becomes 127.
// The offsets are cast unclamped and must already lie in -128..127. Values are only stored here;
// the image changes at the next Update.
void CWndShadow::SetLook(int newSize, int newSharpness, int newDarkness, int newOffsetX,
                         int newOffsetY) {
    size = static_cast<int8_t>(std::max(-128, std::min(127, newSize)));
    sharpness = static_cast<uint8_t>(std::max(0, std::min(255, newSharpness)));
    darkness = static_cast<uint8_t>(std::max(0, std::min(255, newDarkness)));
    offsetX = static_cast<int8_t>(newOffsetX);
    offsetY = static_cast<int8_t>(newOffsetY);
}

void CWndShadow::Attach(HWND dialogWindow) {
    if (attached) return;
    // Set before the availability test, so later calls return at once even when no shadow can be
    // made.
    attached = 1;
    if (updateLayeredWindow == nullptr) return;
    // The map entry has to exist before the procedure is replaced. SubclassProc sends a window it
    // cannot find to DefWindowProcW, which would bypass the window's own procedure.
    Shadows()[dialogWindow] = this;
    // The dialog owns the popup, so the system keeps the popup above it and destroys it along with
    // its owner. That is why MakeShadow clears the pixels over the dialog. The layered and
    // transparent styles together let mouse input pass through.
    shadowWindow =
        CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr, WS_POPUPWINDOW,
                        CW_USEDEFAULT, 0, 0, 0, dialogWindow, nullptr, shadowInstance, nullptr);
    status = kEnabled | kShadowVisible;
    // The window may be visible already, in which case no further show message would bring the
    // shadow up.
    Show(dialogWindow);
    previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        dialogWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWndShadow::SubclassProc)));
}

bool CWndShadow::Active() const {
    return (status & kEnabled) && !(status & kDisabledByComposition);
}

// With kShadowVisible cleared, the WM_SIZE of a restored window takes the branch that redraws the
// popup and shows it again.
void CWndShadow::Hide() {
    ShowWindow(shadowWindow, SW_HIDE);
    status &= static_cast<uint8_t>(~kShadowVisible);
}

// Recomputes both visibility bits from the window's current style instead of trusting the old
// ones. A maximised or minimised window counts as visible but gets no shadow. SW_SHOWNA keeps the
// popup from taking activation.
void CWndShadow::Show(HWND dialogWindow) {
    status &= static_cast<uint8_t>(~(kShadowVisible | kParentVisible));
    if (Active()) {
        LONG style = GetWindowLongW(dialogWindow, GWL_STYLE);
        if (style & WS_VISIBLE) {
            status |= kParentVisible;
            if (!(style & (WS_MAXIMIZE | WS_MINIMIZE)) && !IsIconic(dialogWindow) &&
                !IsZoomed(dialogWindow))
                status |= kShadowVisible;
        }
    }
    if (status & kShadowVisible) {
        ShowWindow(shadowWindow, SW_SHOWNA);
        Update(dialogWindow);
    } else {
        ShowWindow(shadowWindow, SW_HIDE);
    }
}

// Moves the popup without redrawing, since the image depends on the window's shape and not on its
// position. With size 30 and no offset, a window at left 100 puts the popup at 70.
void CWndShadow::MoveToDialog(HWND dialogWindow) {
    RECT r{};
    GetWindowRect(dialogWindow, &r);
    SetWindowPos(shadowWindow, nullptr, r.left + offsetX - size, r.top + offsetY - size, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWndShadow::Update(HWND dialogWindow) {
    RECT r{};
    GetWindowRect(dialogWindow, &r);
    // A 480 by 225 window with size 30 needs a 540 by 285 image. A negative size shrinks the image
    // and can leave nothing to draw.
    int width = r.right - r.left + 2 * size, height = r.bottom - r.top + 2 * size;
    if (width <= 0 || height <= 0 || updateLayeredWindow == nullptr) return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr) {
        if (dib) DeleteObject(dib);
        return;
    }
    // MakeShadow does not write the pixels beyond its reach and compares against what is there, so
    // the image must start fully transparent.
    std::memset(bits, 0, info.bmiHeader.biSizeImage);
    MakeShadow(static_cast<uint32_t*>(bits), dialogWindow, r);

    POINT position{r.left + offsetX - size, r.top + offsetY - size};
    SIZE extent{width, height};
    POINT origin{0, 0};
    MoveWindow(shadowWindow, position.x, position.y, width, height, FALSE);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, dib);
    // Constant alpha 255 leaves the per-pixel alpha as the sole control of opacity.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    updateLayeredWindow(shadowWindow, nullptr, &position, &extent, memory, &origin, 0, &blend,
                        ULW_ALPHA);
    // The bitmap must leave the device context before deletion, because GDI does not delete a
    // selected bitmap.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(dib);
}

// Reduces the window to one span per row, places the spans in the larger image and stamps a round
// fading brush along their outline. The interior is then filled at full darkness and the part over
// the window is cleared, in that order, since each step overwrites the one before.
void CWndShadow::MakeShadow(uint32_t* pixels, HWND dialogWindow, const RECT& dialogRect) {
    const int w = dialogRect.right - dialogRect.left, h = dialogRect.bottom - dialogRect.top;
    const int border = size, width = w + 2 * border, height = h + 2 * border;
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return;

    // The window's shape; a window without a region is its full rectangle.
    HRGN region = CreateRectRgn(0, 0, w, h);
    if (dialogWindow) GetWindowRgn(dialogWindow, region);
    std::vector<Span> dialogSpans(h, kEmpty);
    for (int y = 0; y < h; ++y) {
        // Only the outermost covered points of a row are kept, so gaps between them count as part
        // of the shape.
        int x = 0;
        while (x < w && !PtInRegion(region, x, y)) ++x;
        if (x == w) continue;
        int right = w - 1;
        while (right > x && !PtInRegion(region, right, y)) --right;
        dialogSpans[y] = Span{x, right};
    }
    DeleteObject(region);

    // Top-down shadow rows; the shape sits `size` pixels in from every side.
    std::vector<Span> spans(height, kEmpty);
    for (int y = 0; y < h; ++y) {
        // With a negative size some rows fall outside the image and are dropped.
        if (y + border < 0 || y + border >= height || dialogSpans[y].Empty()) continue;
        spans[y + border] = Span{dialogSpans[y].left + border, dialogSpans[y].right + border};
    }
    // Moves the outline inward when the fade is wider than the border, so the fade still ends at
    // the image's edge. Size 30 with sharpness 40 takes 10 passes; the default 30 and 30 takes
    // none.
    for (int pass = sharpness - border; pass > 0; --pass) Erode(spans);

    // The fade: full darkness inside the centre, falling to 0 over `sharpness` pixels.
    const int k = std::max<int>(sharpness, border);
    // Size 30 with sharpness 10 gives a centre of 20: full darkness up to that distance, then a
    // fade ending near 30.
    const int centre = border > sharpness ? border - sharpness : 0;
    const int side = 2 * k + 1;
    std::vector<uint32_t> kernel(static_cast<size_t>(side) * side, 0);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            double d = std::sqrt(static_cast<double>((i - k) * (i - k) + (j - k) * (j - k)));
            int alpha = 0;
            if (d < centre) {
                alpha = darkness;
            } else if (d <= k) {
                // With the defaults, alpha is 30 at distance 0, 15 at distance 15 and 0 at
                // distance 30. Adding 1 to sharpness also keeps the divisor above zero.
                alpha = static_cast<uint8_t>((1.0 - (d - centre) / (sharpness + 1.0)) * darkness);
            }
            if (alpha > 0) kernel[static_cast<size_t>(i) * side + j] = ShadowPixel(alpha, color);
        }
    }

    auto at = [&](int x, int y) -> uint32_t& {
        // Callers count rows from the top while memory holds them from the bottom, so in a 285-row
        // image row 0 is stored as row 284.
        return pixels[static_cast<size_t>(height - 1 - y) * width + x];
    };
    auto stamp = [&](int cx, int cy) {
        for (int i = 0; i < side; ++i) {
            int y = cy + i - k;
            if (y < 0 || y >= height) continue;
            for (int j = 0; j < side; ++j) {
                int x = cx + j - k;
                if (x < 0 || x >= width) continue;
                uint32_t value = kernel[static_cast<size_t>(i) * side + j];
                uint32_t& target = at(x, y);
                // Keeps the darker value rather than adding, so overlapping stamps do not build up
                // into dark bands.
                if (value > target) target = value;
            }
        }
    };
    for (int y = 0; y < height; ++y) {
        const Span& span = spans[y];
        if (span.Empty()) continue;
        // Rows beyond the image count as empty, which makes the whole first and last row outline.
        const Span above = y > 0 ? spans[y - 1] : kEmpty;
        const Span below = y + 1 < height ? spans[y + 1] : kEmpty;
        for (int x = std::max(span.left, 0); x <= std::min(span.right, width - 1); ++x) {
            bool outline =
                x == span.left || x == span.right || !above.Covers(x) || !below.Covers(x);
            // Stamping just the outline saves much work: with the default look one stamp visits 61
            // * 61 = 3721 pixels. Interior pixels get full darkness below.
            if (outline) stamp(x, y);
        }
    }

    const uint32_t full = ShadowPixel(darkness, color);
    for (int y = 0; y < height; ++y) {
        const Span& span = spans[y];
        for (int x = std::max(span.left + 1, 0); x < std::min(span.right, width); ++x)
            at(x, y) = full;
        // The shadow never darkens through the window itself.
        int dialogRow = y - border + offsetY;
        if (dialogRow < 0 || dialogRow >= h || dialogSpans[dialogRow].Empty()) continue;
        // Converts window columns to image columns. With size 30 and offsetX 5, the popup starts
        // 25 pixels left of the window, so window column 0 is image column 25.
        int left = std::max(dialogSpans[dialogRow].left + border - offsetX, 0);
        int right = std::min(dialogSpans[dialogRow].right + border - offsetX, width - 1);
        for (int x = left; x <= right; ++x) at(x, y) = 0;
    }
}

LRESULT CALLBACK CWndShadow::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = Shadows().find(hwnd);
    if (it == Shadows().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    return it->second->OnDialogMessage(hwnd, message, wParam, lParam);
}

LRESULT CWndShadow::OnDialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = previousProc;
    switch (message) {
        case WM_MOVE:
            if (status & kShadowVisible) MoveToDialog(hwnd);
            break;
        case WM_SIZE:
            if (Active()) {
                // Neither state has room for a shadow, so the popup is hidden until the window is
                // restored.
                if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED) {
                    Hide();
                } else if (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) {
                    status |= kParentVisible;
                    if (!(status & kShadowVisible)) {
                        status |= kShadowVisible;
                        // Drawn before being shown, so an image of the old size does not appear.
                        Update(hwnd);
                        ShowWindow(shadowWindow, SW_SHOWNA);
                        updatePending = 1;
                    } else if (LOWORD(lParam) > LOWORD(lastSize) ||
                               HIWORD(lParam) > HIWORD(lastSize)) {
                        // A growing window paints its new area later; draw after it.
                        updatePending = 1;
                    } else {
                        Update(hwnd);
                    }
                }
            }
            // Kept even while the shadow is inactive, so the next WM_SIZE is compared with the
            // real previous size.
            lastSize = lParam;
            break;
        case WM_PAINT:
            // Several growing steps set the same flag and so cost one redraw at the next paint.
            if (updatePending) {
                Update(hwnd);
                updatePending = 0;
            }
            break;
        case WM_SHOWWINDOW:
            if (Active()) {
                LRESULT result = CallWindowProcW(previous, hwnd, message, wParam, lParam);
                if (wParam) {
                    updatePending = 1;
                    Show(hwnd);
                } else {
                    ShowWindow(shadowWindow, SW_HIDE);
                    status &= static_cast<uint8_t>(~(kShadowVisible | kParentVisible));
                }
                // Returns here because the window's procedure has already handled the message and
                // must not get it twice.
                return result;
            }
            break;
        case WM_EXITSIZEMOVE:
            if (status & kShadowVisible) Update(hwnd);
            break;
        case WM_DWMCOMPOSITIONCHANGED: {
            BOOL enabled = FALSE;
            // If the function is unavailable, enabled stays FALSE and the shadow remains allowed.
            if (dwmIsCompositionEnabled) dwmIsCompositionEnabled(&enabled);
            if (enabled)
                status |= kDisabledByComposition;
            else
                status &= static_cast<uint8_t>(~kDisabledByComposition);
            Show(hwnd);
            break;
        }
        case WM_DESTROY:
            DestroyWindow(shadowWindow);
            // The marker keeps the destructor from acting on a handle value the system may since
            // have reused.
            shadowWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
            break;
        case WM_NCDESTROY:
            // The entry stays until this last message so that earlier ones still reach the
            // window's procedure. The local copy of the pointer forwards this one.
            Shadows().erase(hwnd);
            break;
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}
