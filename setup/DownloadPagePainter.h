// Composes the download page's frame: the plain background with the emblem progress
// ring at the download percentage, then the speed, percentage and status texts.
#pragma once

#include "setup/PageGeometry.h"
#include "setup/PixelFrame.h"

#include <cstdint>
#include <string>

struct DownloadImages {
    PixelView plainBackground;  // 191
    PixelView emblem;           // 190
    PixelView ringEmblem;       // 183
};

struct DownloadFigures {
    int percent = 0;              // the ring, 0 to 100
    uint32_t received = 0;        // bytes so far
    uint32_t total = 0;           // file size, 0 while unknown
    uint32_t displayedSpeed = 0;  // bytes a second (SpeedMeter)
};

class DownloadPagePainter {
public:
    DownloadPagePainter(const PageGeometry& geometry, const DownloadImages& images);

    // Draws the frame into `dc`, whose selected bitmap `bitmap` is w by h pixels.
    // Returns the whole percentage that the page shows, 0 while no percentage text is
    // drawn; the statistics take that value.
    int Paint(HDC dc, HBITMAP bitmap, const DownloadFigures& figures, HFONT textFont,
              COLORREF textColour);

    // "1.50MB", "12.00KB", "512Byte" (1 MiB itself reads 1024.00KB).
    static std::wstring FormatSize(uint32_t bytes);

private:
    PageGeometry geometry;
    DownloadImages images;
    PixelFrame frame;
};
