/*
 * Paints one frame of the download page in two layers. The ring and background are composed in a
 * pixel frame kept between paints and copied to the bitmap; the texts are then drawn over them
 * through the device context, so the copy has to come first or it would cover them.
 */
#include "setup/DownloadPagePainter.h"

#include "lang/Language.h"
#include "setup/DownloadSpeed.h"
#include "setup/ProgressRing.h"

#include <cwchar>

namespace {

// The rectangle is a copy because DrawTextW takes a pointer it may write through. DT_VCENTER works
// only together with DT_SINGLELINE.
void DrawLine(HDC dc, const std::wstring& text, RECT rect, UINT align) {
    DrawTextW(dc, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | align);
}

}  // namespace

DownloadPagePainter::DownloadPagePainter(const PageGeometry& geometry, const DownloadImages& images)
    : geometry(geometry), images(images), frame(geometry.width, geometry.height) {}

std::wstring DownloadPagePainter::FormatSize(uint32_t bytes) {
    wchar_t text[32];
    // The limits sit one byte above the round values: 1024 reads 1024Byte, 1025 reads 1.00KB, and
    // 1572864 reads 1.50MB.
    if (bytes >= 1048577u) {
        std::swprintf(text, 32, L"%.2fMB", bytes / 1048576.0);
    } else if (bytes < 1025u) {
        std::swprintf(text, 32, L"%dByte", static_cast<int>(bytes));
    } else {
        std::swprintf(text, 32, L"%.2fKB", bytes / 1024.0);
    }
    return text;
}

int DownloadPagePainter::Paint(HDC dc, HBITMAP bitmap, const DownloadFigures& figures,
                               HFONT textFont, COLORREF textColour) {
    ProgressRing::Compose(frame, figures.percent, images.plainBackground, images.emblem,
                          images.ringEmblem, geometry.emblem.x, geometry.emblem.y);
    frame.ToBitmap(bitmap);

    const int w = geometry.width, h = geometry.height;
    // With a null font the context keeps its own, and there is nothing to put back at the end.
    HGDIOBJ oldFont = textFont ? SelectObject(dc, textFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColour);
    int shown = 0;
    // Speed and percentage appear only strictly between start and end. At 0 bytes, at the full
    // size or with an unknown total, a single status text is drawn and 0 is returned.
    if (figures.received > 0 && figures.received < figures.total) {
        double percent = DownloadPercent(figures.received, figures.total);
        if (percent < 0) percent = 0;
        wchar_t text[48];
        std::swprintf(text, 48, L"%ls/s", FormatSize(figures.displayedSpeed).c_str());
        DrawLine(dc, text, {20, h - 47, 120, h - 27}, DT_LEFT);
        std::swprintf(text, 48, L"%.0f%ls", percent, L"%");
        DrawLine(dc, text, {w - 120, h - 47, w - 20, h - 27}, DT_RIGHT);
        DrawLine(dc, GetLangText(54), {w / 2 - 150, h - 47, w / 2 + 150, h - 27}, DT_CENTER);
        shown = static_cast<int>(percent);
    } else {
        DrawLine(dc, GetLangText(figures.total ? 48 : 49), {40, h - 47, w - 40, h - 27}, DT_CENTER);
    }
    if (oldFont) SelectObject(dc, oldFont);
    return shown;
}
