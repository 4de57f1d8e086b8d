/*
 * Draws each setup page into an off-screen bitmap and copies the result to the window in one step.
 * Paint picks the page from its inputs and reports download figures back to the caller. During
 * installation two threads meet in the pipeline: ComposeAndPublish builds a frame in the work
 * buffer and publishes it, while Paint consumes into its own shown buffer, so neither thread draws
 * into the other's frame. The remaining buffers serve the still pages.
 */
#include "setup/SetupPainter.h"

#include "app/ProductConfig.h"
#include "setup/PagePainters.h"
#include "skin/SkinBitmap.h"

namespace {

COLORREF TextColour(int index) {
    // These defaults stand unless a product configuration exists, which may then overwrite them.
    // The index must be 0 to 3; the download page uses 0 and the failure page 3.
    COLORREF colours[4] = {RGB(25, 140, 229), RGB(191, 191, 191), RGB(55, 55, 55), RGB(55, 55, 55)};
    if (auto config = GetProductConfig()) config->GetTextColors(colours);
    return colours[index];
}

}  // namespace

SetupPainter::SetupPainter(int w, int h, bool japaneseFont)
    : geometry(PageGeometry::Make(w, h)),
      pipeline(w, h),
      work(w, h),
      shown(w, h),
      page(w, h),
      tallPage(w, h + PageGeometry::kOptionsHeight) {
    // The images come before the two painters below, because an unloaded BMData has no pixels and
    // zero size, and the views handed to the painters are taken from it.
    plain.Load(skin::kPlainBackground);
    finish.Load(skin::kFinishBackground);
    emblem.Load(skin::kEmblem);
    ringEmblem.Load(skin::kRingEmblem);
    greyEmblem.Load(skin::kGreyEmblem);
    frameEmblem.Load(skin::kEmblemFrameA);
    closingEmblem.Load(skin::kEmblemFrameB);
    downloadPainter = std::make_unique<DownloadPagePainter>(
        geometry, DownloadImages{ViewOf(plain), ViewOf(emblem), ViewOf(ringEmblem)});
    animation = std::make_unique<InstallAnimation>(
        geometry, InstallImages{ViewOf(plain), ViewOf(finish), ViewOf(emblem), ViewOf(frameEmblem),
                                ViewOf(closingEmblem)});
    // This DC is needed only while the fonts are created; the fonts outlive it and are deleted in
    // the destructor.
    HDC dc = CreateCompatibleDC(nullptr);
    titleFont = PageLayout::CreatePageFont(dc, 22, FontUnit::Points);
    // With japaneseFont set no face name is passed, which leaves the choice to CreatePageFont.
    textFont = PageLayout::CreatePageFont(dc, 14, FontUnit::Pixels, false,
                                          japaneseFont ? nullptr : L"ArialMT");
    DeleteDC(dc);
}

SetupPainter::~SetupPainter() {
    DeleteObject(titleFont);
    DeleteObject(textFont);
}

// The tall buffer has kOptionsHeight extra rows for the welcome page with its options open; a
// client height equal to the page height still takes the normal one.
PixelFrame& SetupPainter::FrameFor(int clientHeight) {
    return clientHeight > geometry.height ? tallPage : page;
}

PaintedFigures SetupPainter::Paint(HWND hwnd, SetupControls& controls, const PaintInputs& in,
                                   const wchar_t* failureText) {
    PaintedFigures figures;
    const int w = geometry.width;
    // Only page 0 can be taller, so open options have no effect on the height of later pages.
    const int clientHeight =
        PageLayout::WindowHeight(geometry.height, in.page == 0 && in.optionsOpen);
    HDC window = GetDC(hwnd);
    // Without a window DC nothing is drawn and the figures keep their defaults, with downloadPage
    // false.
    if (window == nullptr) return figures;
    HDC dc = CreateCompatibleDC(window);
    // The bitmap is made compatible with the window's DC, as a fresh memory DC holds a monochrome
    // bitmap and would yield another one.
    HBITMAP bitmap = CreateCompatibleBitmap(window, w, clientHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    bool spareEdit = false;
    switch (in.page) {
        case 0:
            PaintWelcome(dc, bitmap, controls, in, clientHeight);
            spareEdit = in.optionsOpen && controls.PathEdit() != nullptr;
            break;
        case 1:
            if (in.downloadFinished) {
                PaintInstallation(dc, bitmap, controls, in);
            } else {
                // Set only while the download is still running; once it has finished, page 1 shows
                // the installation and reports no figures.
                figures.downloadPage = true;
                figures.percent = PaintDownload(dc, bitmap, controls, in);
                figures.averageSpeed =
                    in.hasDownloader
                        ? AverageSpeed(in.received, in.downloadStartTick, GetTickCount())
                        : 0;
            }
            break;
        case 2:
            PaintFinish(dc, bitmap, controls);
            break;
        default:
            PaintFailure(dc, bitmap, controls, failureText);
            break;
    }
    // The path edit is a window of its own, so its area is left out of the copy. GetWindowRect
    // gives screen coordinates, and mapping the rectangle as two points turns them into client
    // coordinates.
    if (spareEdit) {
        RECT edit{};
        GetWindowRect(controls.PathEdit(), &edit);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&edit), 2);
        PagePainters::PresentAround(window, dc, w, clientHeight, edit);
    } else {
        BitBlt(window, 0, 0, w, clientHeight, dc, 0, 0, SRCCOPY);
    }
    // The bitmap must leave the DC before it is deleted, since GDI does not delete a selected
    // bitmap.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwnd, window);
    return figures;
}

void SetupPainter::PaintWelcome(HDC dc, HBITMAP bitmap, SetupControls& controls,
                                const PaintInputs& in, int clientHeight) {
    PagePainters::Welcome(dc, bitmap, FrameFor(clientHeight), ViewOf(plain), geometry.height,
                          in.optionsOpen);
    controls.Lists().DrawAll(dc);
    if (in.optionsOpen) controls.DrawPathFocusMark(dc);
}

int SetupPainter::PaintDownload(HDC dc, HBITMAP bitmap, SetupControls& controls,
                                const PaintInputs& in) {
    DownloadFigures figures;
    figures.percent = in.downloadPercent;
    // Without a downloader the byte counts and the speed keep the defaults of DownloadFigures, and
    // only the percentage is passed on.
    if (in.hasDownloader) {
        figures.received = in.received;
        figures.total = in.total;
        figures.displayedSpeed = speedMeter.DisplayedSpeed(GetTickCount(), in.received);
    }
    int shownPercent = downloadPainter->Paint(dc, bitmap, figures, textFont, TextColour(0));
    if (auto* close = controls.Find("closeButton")) close->Draw(dc);
    return shownPercent;
}

void SetupPainter::PaintFailure(HDC dc, HBITMAP bitmap, SetupControls& controls,
                                const wchar_t* text) {
    PagePainters::Failure(dc, bitmap, page, ViewOf(greyEmblem), geometry.emblem, geometry.height,
                          text, textFont, TextColour(3));
    if (auto* install = controls.InstallButton()) install->Draw(dc);
    if (auto* close = controls.Find("closeButton")) close->Draw(dc);
}

void SetupPainter::PaintInstallation(HDC dc, HBITMAP bitmap, SetupControls& controls,
                                     const PaintInputs& in) {
    // The shown frame is a member, so its pixels remain from one repaint to the next. The
    // percentage and the controls go on top of it and must follow ToBitmap.
    pipeline.Consume(shown);
    shown.ToBitmap(bitmap);
    if (in.animationStage == 1)
        PagePainters::InstallPercent(dc, in.installProgress, titleFont, geometry.width,
                                     geometry.height);
    controls.Lists().DrawAll(dc);
}

void SetupPainter::PaintFinish(HDC dc, HBITMAP bitmap, SetupControls& controls) {
    PagePainters::Finish(dc, bitmap, page, ViewOf(finish), geometry.height);
    controls.Lists().DrawAll(dc);
}

InstallAnimation::StageAction SetupPainter::ComposeAndPublish(int stage, int installProgress,
                                                              const std::function<bool()>& stop) {
    InstallAnimation::StageAction action =
        animation->ComposeFrame(stage, GetTickCount(), installProgress, work);
    // The stage action is kept until after the hand-over, so the caller learns of it only when
    // Publish has returned.
    pipeline.Publish(work, stop);
    return action;
}
