// The plain pages of the setup window: the welcome, finish and download failure
// backgrounds, the installation percentage and the copy to the window that spares
// the native path field. The painted controls go on top, drawn by the dialog.
#pragma once

#include "setup/PageLayout.h"
#include "setup/PixelFrame.h"

class PagePainters {
public:
    static constexpr COLORREF kOptionsPanel = page_colours::kOptionsPanel;
    static constexpr COLORREF kBottomBand = page_colours::kBottomBand;
    static constexpr int kBandHeight = PageLayout::kBottomBandHeight;

    // Page 0: the plain background, the open options panel below h and the band.
    // `frame` and the bitmap selected into `dc` are w by the client height.
    static void Welcome(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView plain, int h,
                        bool optionsOpen);
    // Page 2: the finish background and the band.
    static void Finish(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView finish, int h);
    // Page 3: white, the grey emblem at its place, the band and the failure text.
    static void Failure(HDC dc, HBITMAP bitmap, PixelFrame& frame, PixelView greyEmblem,
                        POINT emblem, int h, const wchar_t* text, HFONT font, COLORREF colour);
    // Page 1 while installing: "NN%" of `progress` / 10 (0 to 1000) in white.
    static void InstallPercent(HDC dc, int progress, HFONT titleFont, int w, int h);
    static void BottomBand(HDC dc, int w, int h);
    // Copies the buffer to the window in up to four strips around `spared` (the
    // native path field), so that the field is never painted over.
    static void PresentAround(HDC window, HDC buffer, int w, int clientHeight, const RECT& spared);
};
