// Paints the setup window's pages from the repaint thread and composes the
// installation animation on the animation thread. The dialog hands in what a page
// shows; the painter owns the images, the pixel buffers and the frame hand-over.
#pragma once

#include "platform/win32.h"
#include "setup/DownloadPagePainter.h"
#include "setup/DownloadSpeed.h"
#include "setup/FramePipeline.h"
#include "setup/InstallAnimation.h"
#include "setup/PageGeometry.h"
#include "setup/SetupControls.h"
#include "skin/BMData.h"

#include <atomic>
#include <functional>
#include <memory>

// What one repaint needs to know; taken by the dialog under its paint lock.
struct PaintInputs {
    int page = 0;
    bool optionsOpen = false;
    bool downloadFinished = false;
    int downloadPercent = 0;
    int installProgress = 0;  // already passed through MapInstallProgress
    int animationStage = 4;
    bool hasDownloader = false;
    uint32_t received = 0;
    uint32_t total = 0;
    DWORD downloadStartTick = 0;
};

// The download page's figures after a repaint, for the statistics.
struct PaintedFigures {
    bool downloadPage = false;
    int percent = 0;
    uint32_t averageSpeed = 0;
};

class SetupPainter {
public:
    SetupPainter(int w, int h, bool japaneseFont);
    SetupPainter(const SetupPainter&) = delete;
    SetupPainter& operator=(const SetupPainter&) = delete;
    ~SetupPainter();

    PaintedFigures Paint(HWND hwnd, SetupControls& controls, const PaintInputs& in,
                         const wchar_t* failureText);

    // One step of the animation thread: composes the frame of `stage` and hands it
    // over (waiting while the previous frames were not shown, until `stop`).
    InstallAnimation::StageAction ComposeAndPublish(int stage, int installProgress,
                                                    const std::function<bool()>& stop);

    // A new download starts its displayed speed from nothing.
    void ResetSpeed() { speedMeter.Reset(GetTickCount()); }
    const PageGeometry& Geometry() const { return geometry; }

private:
    void PaintWelcome(HDC dc, HBITMAP bitmap, SetupControls& controls, const PaintInputs& in,
                      int clientHeight);
    int PaintDownload(HDC dc, HBITMAP bitmap, SetupControls& controls, const PaintInputs& in);
    void PaintFailure(HDC dc, HBITMAP bitmap, SetupControls& controls, const wchar_t* text);
    void PaintInstallation(HDC dc, HBITMAP bitmap, SetupControls& controls,
                           const PaintInputs& in);
    void PaintFinish(HDC dc, HBITMAP bitmap, SetupControls& controls);
    PixelFrame& FrameFor(int clientHeight);

    PageGeometry geometry;
    BMData plain, finish, emblem, ringEmblem, greyEmblem, frameEmblem, closingEmblem;
    std::unique_ptr<DownloadPagePainter> downloadPainter;
    std::unique_ptr<InstallAnimation> animation;
    FramePipeline pipeline;
    PixelFrame work;
    PixelFrame shown;
    PixelFrame page;
    PixelFrame tallPage;
    SpeedMeter speedMeter;
    HFONT titleFont = nullptr;
    HFONT textFont = nullptr;
    HFONT failureFont = nullptr;
};
