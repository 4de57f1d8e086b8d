// Renders a skinned test dialog with every control kind in every state and writes
// its back buffer to a PNG, for review of the toolkit and the art:
//   skin_gallery <output.png> [dpi]        (needs an X display; see scripts/with-xvfb)
#include "app/ProductConfig.h"
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"
#include "skin/BufferedPaint.h"
#include "skin/ButtonColorCtrlEx.h"
#include "skin/CheckButtonCtrlEx.h"
#include "skin/CommonDlg.h"
#include "skin/ControlLists.h"
#include "skin/HyLinkCtrlEx.h"
#include "skin/SkinBitmap.h"
#include "skin/StaticCtrl.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// The window must hold the name column and four state columns: 210 + 4 * 135 = 750 of the 760
// pixels.
constexpr int kWidth = 760;
constexpr int kHeight = 640;
constexpr int kLabelWidth = 210;
constexpr int kColumnWidth = 135;
// Row n starts at kTop + 20 + n * 46, so nine rows cover 60 to 474 and leave the rest of the
// height to the static controls.
constexpr int kRowHeight = 46;
constexpr int kTop = 40;

// The order must match kStateNames and the column index, which Row casts to a State.
enum State { kNormal, kHover, kPressed, kDisabled };
const wchar_t* const kStateNames[] = {L"normal", L"hover", L"pressed", L"disabled"};

// The size is meant at 96 dpi and scaled to the screen: 14 becomes 21 at 144 dpi. The negative
// height asks for the character height rather than the cell height. The caller owns the font, so
// the dialog passes each one to Keep.
HFONT MakeFont(int pixels, bool underline) {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return CreateFontW(-MulDiv(pixels, dpi, 96), 0, 0, 0, FW_NORMAL, 0, underline, 0,
                       DEFAULT_CHARSET, 0, 0, 0, 0, L"\u5fae\u8f6f\u96c5\u9ed1");
}

// Puts a button kind into a state the way the mouse would.
void Drive(ButtonCtrlEx* b, State state) {
    // The centre of the control's own rectangle is used, so the point lies inside it whatever its
    // size. The handlers are called directly, without mouse messages, and no release or leave
    // follows, so the state stays for the picture. kNormal matches none of the tests and leaves
    // the control as built.
    const RECT& r = *b->GetRect()->GetRect();
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    if (state == kHover) b->OnMouseMove(x, y);
    if (state == kPressed) b->OnLButtonDown(x, y);
    if (state == kDisabled) b->SetEnabled(false);
}

// The dialog that is photographed. OnInitDialog builds all controls and drives them into their
// states, and OnPaint draws them over a striped background. It owns the fonts and bitmaps that the
// controls use, and only one instance can be active at a time because Proc finds it through a
// static pointer.
class GalleryDlg : public CommonDlg {
public:
    // Set by the constructor and cleared by the destructor. Proc has no object of its own to call,
    // so without an instance it returns 0 and leaves the message unhandled.
    static inline GalleryDlg* current = nullptr;
    static INT_PTR CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        return current ? current->HandleMessage(hwnd, message, wParam, lParam) : 0;
    }
    GalleryDlg() {
        useDesignSize = 1;
        designWidth = kWidth;
        designHeight = kHeight;
        current = this;
    }
    ~GalleryDlg() override {
        current = nullptr;
        // Covers every handle recorded by Keep and Bitmap. In main the window is destroyed
        // earlier, so no painting can follow the deletion.
        for (HGDIOBJ o : objects) DeleteObject(o);
    }

    INT_PTR OnInitDialog(HWND window) override {
        // The base runs first because the controls below are built with hwnd, which this class
        // does not set itself.
        CommonDlg::OnInitDialog(window);
        // The fonts must exist before the first Label or Row call, since both hand them to
        // controls.
        font = Keep(MakeFont(14, false));
        underlined = Keep(MakeFont(14, true));
        HFONT big = Keep(MakeFont(20, false));
        Label(L"Skinned controls in each state", 10, 6, kWidth - 20, 30, DT_SINGLELINE | DT_VCENTER,
              big);
        // One heading per State, centred over its column; they end at y = 56, just above the first
        // row's band at 60.
        for (int s = 0; s < 4; ++s)
            Label(kStateNames[s], kLabelWidth + s * kColumnWidth, kTop - 4, kColumnWidth, 20,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER, font);
        // Counts the rows as they are added; its final value of 9 places the static controls
        // further down.
        int row = 0;
        // Row calls this function once per state, so every column gets a control of its own. The
        // returned pointer is what Row then drives into the state.
        Row(row++, L"ButtonCtrlEx", [&](int x, int y) {
            auto* b = controls.AddRouted(new ButtonCtrlEx(hwnd, x, y, x + 100, y + 32));
            b->SetUseBitmap(1);
            b->SetStateBitmaps(Bitmap(176), Bitmap(174), Bitmap(177), nullptr);
            b->SetStateColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
            b->SetText(L"OK");
            b->SetFont(font);
            return b;
        });
        Row(row++, L"ButtonCtrlEx (close)", [&](int x, int y) {
            // The control is 17 by 21 pixels, moved in from the cell's corner so that it stands
            // near the middle of its column.
            auto* b = controls.AddRouted(new ButtonCtrlEx(hwnd, x + 40, y + 5, x + 57, y + 26));
            b->SetUseBitmap(1);
            b->SetStateBitmaps(Bitmap(140), Bitmap(143), Bitmap(142), Bitmap(140));
            return b;
        });
        Row(row++, L"ButtonCtrlEx (folder)", [&](int x, int y) {
            auto* b = controls.AddRouted(new ButtonCtrlEx(hwnd, x + 36, y + 3, x + 62, y + 29));
            b->SetUseBitmap(1);
            b->SetStateBitmaps(Bitmap(171), Bitmap(170), Bitmap(169), Bitmap(171));
            return b;
        });
        Row(row++, L"ButtonColorCtrlEx", [&](int x, int y) {
            auto* b = controls.AddRouted(new ButtonColorCtrlEx(hwnd, x, y, x + 125, y + 36));
            b->SetText(L"Install");
            b->SetFont(font);
            // The product's install button colours, as the setup window uses them.
            COLORREF c[12] = {};
            // Without a product configuration the array stays zero and all twelve colours are
            // black. The entries are used in groups of four: text, border and fill.
            if (auto config = GetProductConfig()) config->GetButtonColors(c);
            b->SetStateColors(c[0], c[1], c[2], c[3]);
            b->SetBorderColors(c[4], c[5], c[6], c[7]);
            b->SetFillColors(c[8], c[9], c[10], c[11]);
            b->SetBorderWidth(2);
            return b;
        });
        Row(row++, L"HyLinkCtrlEx", [&](int x, int y) {
            auto* b = controls.AddRouted(new HyLinkCtrlEx(hwnd, x, y, x + 125, y + 32));
            b->SetText(L"Licence terms");
            b->SetFont(font);
            b->SetHoverFont(underlined);
            b->SetStateColors(RGB(25, 140, 229), RGB(25, 140, 229), RGB(20, 100, 180),
                              RGB(191, 191, 191));
            return b;
        });
        for (int checked = 0; checked < 2; ++checked) {
            // The lambda captures the loop variable by reference. That works because Row makes its
            // four calls before it returns; storing the function for later would break it.
            Row(row++, checked ? L"CheckButtonCtrlEx (on)" : L"CheckButtonCtrlEx (off)",
                [&](int x, int y) {
                    auto* b =
                        controls.AddRouted(new CheckButtonCtrlEx(hwnd, x, y + 6, x + 120, y + 26));
                    b->SetUseBitmap(1);
                    b->SetStateBitmaps(Bitmap(157), Bitmap(158), Bitmap(158), Bitmap(157));
                    b->SetCheckedBitmaps(Bitmap(159), Bitmap(160), Bitmap(157), Bitmap(159));
                    // 3 + 14 + 3 fills the control's height of 20, so the box is centred
                    // vertically.
                    b->SetImagePlacement(0, 3, 14, 14);
                    b->SetTextPlacement(20, 0, 95, 20);
                    b->SetTextFormat(DT_SINGLELINE | DT_VCENTER);
                    b->SetStateColors(RGB(119, 119, 119), RGB(119, 119, 119), RGB(119, 119, 119),
                                      RGB(191, 191, 191));
                    b->SetText(L"Accept");
                    b->SetFont(font);
                    // Set before Row drives the control, so each state is shown on top of the
                    // checked or unchecked look.
                    b->SetChecked(checked);
                    return b;
                });
        }
        for (int open = 0; open < 2; ++open) {
            Row(row++, open ? L"CheckButtonCtrlEx (open)" : L"CheckButtonCtrlEx (closed)",
                [&](int x, int y) {
                    auto* b =
                        controls.AddRouted(new CheckButtonCtrlEx(hwnd, x, y + 5, x + 110, y + 31));
                    // These repeat the size given to the constructor, since the placements below
                    // count from the control's own corner.
                    int w = 110, h = 26;
                    b->SetUseBitmap(1);
                    b->SetStateBitmaps(Bitmap(165), Bitmap(166), Bitmap(166), Bitmap(165));
                    b->SetCheckedBitmaps(Bitmap(167), Bitmap(168), Bitmap(168), Bitmap(167));
                    // The arrow takes the last 14 pixels, from 96 to 110, with 9 above and 9 below
                    // its height of 8. The text stops at 94, which leaves a gap of two.
                    b->SetImagePlacement(w - 14, 9, 14, 8);
                    b->SetTextPlacement(0, 0, w - 16, h);
                    b->SetTextFormat(DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
                    b->SetStateColors(RGB(163, 192, 206), RGB(120, 163, 227), RGB(120, 163, 227),
                                      RGB(194, 203, 204));
                    b->SetText(L"Custom");
                    b->SetFont(font);
                    b->SetChecked(open);
                    return b;
                });
        }
        // The same formula as in Row, with row = 9: 40 + 20 + 414 + 6 = 480.
        int y = kTop + 20 + row * kRowHeight + 6;
        Label(L"StaticCtrl", 10, y, kLabelWidth - 10, 20, DT_SINGLELINE | DT_VCENTER, font);
        Text(L"DT_SINGLELINE | DT_VCENTER", kLabelWidth, y, 250, 40, DT_SINGLELINE | DT_VCENTER);
        Text(L"Each line centred with DT_WORDBREAK | DT_CENTER, from the top", kLabelWidth + 270, y,
             250, 60, DT_WORDBREAK | DT_CENTER);
        Text(L"DT_EDITCONTROL | DT_WORDBREAK: centred in the box", kLabelWidth + 60, y + 66, 250,
             60, DT_EDITCONTROL | DT_WORDBREAK);
        // The icon's box, 225 to 255, lies left of the text box above, which runs from 270 to 520;
        // the logo's, 540 to 737, lies right of it.
        auto* icon = controls.AddPainted(
            new StaticCtrl(hwnd, kLabelWidth + 15, y + 81, kLabelWidth + 45, y + 111));
        icon->SetUseBitmap(1);
        icon->SetStateBitmaps(Bitmap(175), nullptr, nullptr, nullptr);
        auto* logo = controls.AddPainted(
            new StaticCtrl(hwnd, kLabelWidth + 330, y + 70, kLabelWidth + 527, y + 114));
        logo->SetUseBitmap(1);
        logo->SetStateBitmaps(Bitmap(138), nullptr, nullptr, nullptr);
        // Comes after the last control has been added.
        controls.FinishBuild();
        return 1;
    }

    INT_PTR OnMessage(UINT message, WPARAM, LPARAM) override {
        // Reports the background as erased, because OnPaint fills the whole area itself; erasing
        // first would only add flicker.
        return message == WM_ERASEBKGND ? 1 : 0;
    }

    // Order matters here: the white ground, the title band and the stripes are filled before the
    // controls, or they would cover them. Nothing is presented until everything has been drawn.
    void OnPaint() override {
        BufferedPaint paint(hwnd, kWidth);
        paint.Fill(RECT{0, 0, kWidth, paint.Height()}, RGB(255, 255, 255));
        paint.Fill(RECT{0, 0, kWidth, 36}, RGB(247, 251, 253));
        // Stripes every second row, from 60 to 106 for the first and 428 to 474 for the last. The
        // 9 has to follow the number of Row calls in OnInitDialog.
        for (int r = 0; r < 9; r += 2)
            paint.Fill(
                RECT{0, kTop + 20 + r * kRowHeight, kWidth, kTop + 20 + (r + 1) * kRowHeight},
                RGB(250, 250, 250));
        controls.DrawAll(paint.Dc());
        paint.Present(0, 0, kWidth, kHeight);
    }

private:
    // Returns its argument so that a font can be created, recorded for deletion and assigned in
    // one expression.
    HFONT Keep(HFONT f) {
        objects.push_back(f);
        return f;
    }
    // Loads anew on each call, so a bitmap used in four columns is requested and recorded four
    // times.
    HBITMAP Bitmap(int id) {
        HBITMAP b = LoadSkinBitmap(id);
        objects.push_back(b);
        return b;
    }
    // Takes a width and height, unlike the control's constructor, which takes the right and bottom
    // edges.
    void Label(const wchar_t* text, int x, int y, int w, int h, UINT format, HFONT f) {
        auto* label = controls.AddPainted(new StaticCtrl(hwnd, x, y, x + w, y + h));
        label->SetText(text);
        label->SetTextFormat(format);
        label->SetTextColor(RGB(55, 55, 55));
        label->SetFont(f);
    }
    // The grey frame marks the rectangle in which the text is laid out, so the effect of the
    // format flags can be seen. The frame is never driven, and only the first colour of each set
    // is filled in.
    void Text(const wchar_t* text, int x, int y, int w, int h, UINT format) {
        auto* frame = controls.AddPainted(new ButtonColorCtrlEx(hwnd, x, y, x + w, y + h));
        frame->SetBorderColors(RGB(220, 220, 220), 0, 0, 0);
        frame->SetFillColors(RGB(255, 255, 255), 0, 0, 0);
        frame->SetBorderWidth(1);
        Label(text, x, y, w, h, format, font);
    }
    // Places the name and then four controls at x = 215, 350, 485 and 620. The widest is 125
    // pixels, which fits the 135-pixel column. The function must return a control, as Drive uses
    // it without a test.
    void Row(int row, const wchar_t* name, const std::function<ButtonCtrlEx*(int, int)>& make) {
        int y = kTop + 20 + row * kRowHeight + 6;
        Label(name, 10, y, kLabelWidth - 10, 32, DT_SINGLELINE | DT_VCENTER, font);
        for (int s = 0; s < 4; ++s) {
            ButtonCtrlEx* b = make(kLabelWidth + s * kColumnWidth + 5, y);
            // Driving comes after make has finished, when the control has its full look.
            Drive(b, static_cast<State>(s));
        }
    }

    ControlLists controls;
    std::vector<HGDIOBJ> objects;
    HFONT font = nullptr;
    HFONT underlined = nullptr;
};

}  // namespace

// Exits with 2 for wrong usage, 1 when there is no display, no window or no saved picture, and 0
// on success.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: skin_gallery <output.png> [dpi]\n");
        return 2;
    }
    // Must come before the display is first used, as the fonts are scaled by the dpi reported
    // there. Without the argument the environment is left as it was.
    if (argc > 2) setenv("WIN32_STANDIN_DPI", argv[2], 1);
    if (!platform::DisplayAvailable()) {
        std::fprintf(stderr, "skin_gallery: no display\n");
        return 1;
    }
    // Has to exist before the window is created: its constructor sets the pointer through which
    // Proc passes on the messages sent during creation, including the one that builds the
    // controls.
    GalleryDlg dialog;
    HWND hwnd = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(173), nullptr, GalleryDlg::Proc, 0);
    if (hwnd == nullptr) return 1;
    ShowWindow(hwnd, SW_SHOW);
    platform::PumpMessages();
    // Paints once more after the queued messages are handled, so the saved picture shows the
    // finished dialog.
    dialog.OnPaint();
    bool ok = platform::SaveWindowPng(hwnd, argv[1]);
    DestroyWindow(hwnd);
    std::printf("skin_gallery: %s %s\n", argv[1], ok ? "written" : "NOT written");
    return ok ? 0 : 1;
}
