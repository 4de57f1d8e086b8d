// Composing a frame as the setup window's repaint thread does every 10 ms while
// downloading: background picture, emblem, texts and buttons into a memory DC, then
// one copy to the window (here a second memory DC, so no display is needed).
#include "platform/win32.h"
#include "skin/ButtonColorCtrlEx.h"
#include "skin/ButtonCtrlEx.h"
#include "skin/SkinBitmap.h"
#include "skin/StaticCtrl.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 622;
constexpr int kHeight = 405;

HFONT Font(int pixels) {
    // A negative height asks GDI for a character height, not a cell height: Font(14) gives
    // 14-pixel type without the internal leading.
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"\u5fae\u8f6f\u96c5\u9ed1");
}

void BM_ComposeDownloadFrame(benchmark::State& state) {
    HDC window = CreateCompatibleDC(nullptr);
    HBITMAP windowBitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
    SelectObject(window, windowBitmap);
    HBITMAP background = LoadSkinBitmap(191);
    HBITMAP emblem = LoadSkinBitmap(183);
    HFONT text = Font(14);
    StaticCtrl emblemImage(nullptr, 156, 24, 467, 335);
    emblemImage.SetUseBitmap(1);
    emblemImage.SetStateBitmaps(emblem, nullptr, nullptr, nullptr);
    ButtonCtrlEx close(nullptr, kWidth - 22, 0, kWidth - 5, 21);
    close.SetUseBitmap(1);
    close.SetStateBitmaps(LoadSkinBitmap(140), LoadSkinBitmap(143), LoadSkinBitmap(142), nullptr);
    ButtonColorCtrlEx install(nullptr, 191, kHeight - 51, 431, kHeight - 11);
    install.SetFillColors(RGB(255, 237, 199), RGB(241, 143, 4), RGB(241, 143, 4), RGB(215, 0, 215));
    install.SetBorderColors(RGB(255, 237, 199), RGB(241, 143, 4), RGB(241, 143, 4), RGB(241, 143, 4));
    install.SetBorderWidth(2);
    install.SetFont(Font(27));
    install.SetText(L"Click to Install");
    int frame = 0;
    // Only the loop is timed: the controls, pictures and fonts above are made once, while the
    // memory DC and its bitmap are made and freed for each frame and so count in the figure.
    for (auto _ : state) {
        HDC memory = CreateCompatibleDC(window);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kWidth, kHeight);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HDC source = CreateCompatibleDC(memory);
        HGDIOBJ oldSource = SelectObject(source, background);
        BitBlt(memory, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
        // The background leaves this DC before the DC goes, because a bitmap can be selected into
        // just one DC at a time and the next pass selects it again.
        SelectObject(source, oldSource);
        DeleteDC(source);
        emblemImage.Draw(memory);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(25, 140, 229));
        HGDIOBJ oldFont = SelectObject(memory, text);
        wchar_t speed[32];
        // Changes the text from frame to frame: frame 123 gives 123 % 10 = 3 and 123 % 100 = 23,
        // so "3.23MB/s". The sequence repeats after 100 frames.
        swprintf(speed, 32, L"%d.%02dMB/s", frame % 10, frame % 100);
        // Three boxes on one row, y 358 to 378, at x 20 to 120, 502 to 602 and 161 to 461, so they
        // do not overlap.
        RECT left{20, kHeight - 47, 120, kHeight - 27}, right{kWidth - 120, kHeight - 47, kWidth - 20, kHeight - 27},
            middle{kWidth / 2 - 150, kHeight - 47, kWidth / 2 + 150, kHeight - 27};
        DrawTextW(memory, speed, -1, &left, DT_SINGLELINE | DT_VCENTER);
        DrawTextW(memory, L"62%", -1, &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        DrawTextW(memory, L"Downloading setup file...", -1, &middle, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SelectObject(memory, oldFont);
        install.Draw(memory);
        close.Draw(memory);
        BitBlt(window, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a DC, so the first bitmap goes
        // back before DeleteObject; otherwise each frame would leak one.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposeDownloadFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawTextSingleLine(benchmark::State& state) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 300, 40);
    SelectObject(dc, bitmap);
    SelectObject(dc, Font(14));
    for (auto _ : state) {
        RECT r{0, 0, 300, 40};
        DrawTextW(dc, L"Downloading setup file...", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
}
BENCHMARK(BM_DrawTextSingleLine)->Unit(benchmark::kMicrosecond);

// Cost of one full-size copy, 622 x 405 = 251,910 pixels. The composed frame above makes two of
// them, background in and frame out, so about twice this figure is plain copying.
void BM_BlitFullFrame(benchmark::State& state) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    SelectObject(a, CreateCompatibleBitmap(a, kWidth, kHeight));
    SelectObject(b, LoadSkinBitmap(185));
    for (auto _ : state) BitBlt(a, 0, 0, kWidth, kHeight, b, 0, 0, SRCCOPY);
}
BENCHMARK(BM_BlitFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
