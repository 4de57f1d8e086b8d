/*
 * Paints each setup page into an off-screen bitmap and reads single pixels back to see which layer
 * ended up on top. The pages are fed single-colour pictures, so a pixel's colour names its source:
 * the picture, the band along the bottom, the open panel or text. Text cannot be compared pixel by
 * pixel and is proved by counting colours in a rectangle. The last test copies one surface to
 * another around a rectangle that must stay untouched.
 */
#include "setup/PageGeometry.h"
#include "setup/PageLayout.h"
#include "setup/PagePainters.h"
#include "tests/setup/SolidImage.h"

#include <gtest/gtest.h>

namespace {

// A memory DC with its own bitmap.
struct Surface {
    // Members are initialised in the order of their declaration, so dc exists before the bitmap is
    // made from it and selected into it. Moving dc below them would use it uninitialised.
    Surface(int w, int h)
        : bitmap(CreateCompatibleBitmap(dc, w, h)), old(SelectObject(dc, bitmap)) {}
    ~Surface() {
        // A bitmap cannot be deleted while a DC holds it, so the old one is selected back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Counts over a half-open rectangle: the right and bottom edges are left out, as in FillRect.
int CountOf(HDC dc, const RECT& r, COLORREF colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) count += GetPixel(dc, x, y) == colour;
    return count;
}

const COLORREF kBand = RGB(247, 251, 253);

TEST(PagePaintersTest, WelcomeShowsTheOpenPanelAndTheBand) {
    SolidImage plain(622, 405, 0x00EEEEEE);
    for (bool open : {false, true}) {
        // 405 lines when closed and 580 when open; the surface and the frame must both have this
        // height.
        int height = PageLayout::WindowHeight(405, open);
        Surface s(622, height);
        PixelFrame frame(622, height);
        PagePainters::Welcome(s.dc, s.bitmap, frame, plain.View(), 405, open);
        EXPECT_EQ(GetPixel(s.dc, 10, 10), RGB(0xEE, 0xEE, 0xEE));
        EXPECT_EQ(GetPixel(s.dc, 10, 405 - 67), kBand);
        EXPECT_EQ(GetPixel(s.dc, 621, 404), kBand);
        EXPECT_EQ(GetPixel(s.dc, 10, 405 - 68), RGB(0xEE, 0xEE, 0xEE));
        if (open) EXPECT_EQ(GetPixel(s.dc, 300, 500), RGB(252, 254, 255));
    }
}

TEST(PagePaintersTest, FinishAndFailureFrames) {
    PageGeometry g = PageGeometry::Make(622, 405);
    Surface s(622, 405);
    PixelFrame frame(622, 405);
    // Pictures hold 0x00RRGGBB while a COLORREF has red in the low byte, so the values read back
    // are spelled with RGB().
    SolidImage finish(622, 405, 0x00F08000), grey(311, 311, 0x00999999);
    PagePainters::Finish(s.dc, s.bitmap, frame, finish.View(), 405);
    EXPECT_EQ(GetPixel(s.dc, 300, 100), RGB(0xF0, 0x80, 0x00));
    EXPECT_EQ(GetPixel(s.dc, 300, 400), kBand);

    HFONT font = PageLayout::CreatePageFont(s.dc, 14, FontUnit::Pixels);
    // Painted over the finish page on the same surface, so the white corner also proves that
    // nothing of the earlier page is left.
    PagePainters::Failure(s.dc, s.bitmap, frame, grey.View(), g.emblem, 405, L"Download failed",
                          font, RGB(55, 55, 55));
    DeleteObject(font);
    EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(s.dc, g.emblem.x + 5, g.emblem.y + 200), RGB(0x99, 0x99, 0x99));
    EXPECT_EQ(GetPixel(s.dc, 5, 400), kBand);
    // This rectangle lies above the band, so without text each of its 562 x 80 = 44960 pixels
    // would be white or the emblem's grey. A smaller sum means some pixels took the text's colour.
    RECT textBand{30, 104, 622 - 30, 184};
    int area = (textBand.right - textBand.left) * (textBand.bottom - textBand.top);
    EXPECT_LT(CountOf(s.dc, textBand, RGB(255, 255, 255)) +
                  CountOf(s.dc, textBand, RGB(0x99, 0x99, 0x99)),
              area);  // the text left ink
}

TEST(PagePaintersTest, InstallPercentIsWhiteAndCentred) {
    Surface s(622, 405);
    RECT all{0, 0, 622, 405};
    // With a dark ground, white can come only from the painted number.
    HBRUSH dark = CreateSolidBrush(RGB(0x42, 0x23, 0x7E));
    FillRect(s.dc, &all, dark);
    DeleteObject(dark);
    HFONT title = PageLayout::CreatePageFont(s.dc, 22, FontUnit::Points);
    PagePainters::InstallPercent(s.dc, 625, title, 622, 405);
    DeleteObject(title);
    EXPECT_GT(CountOf(s.dc, {261, 325, 361, 385}, RGB(255, 255, 255)), 0);
    EXPECT_EQ(CountOf(s.dc, {0, 0, 622, 325}, RGB(255, 255, 255)), 0);
}

TEST(PagePaintersTest, PresentLeavesTheSparedRectangleAlone) {
    Surface buffer(622, 580), window(622, 580);
    RECT all{0, 0, 622, 580};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(buffer.dc, &all, red);
    DeleteObject(red);
    const RECT edit{44, 448, 549, 474};
    PagePainters::PresentAround(window.dc, buffer.dc, 622, 580, edit);
    EXPECT_EQ(CountOf(window.dc, edit, RGB(255, 0, 0)), 0);
    // The points at 43 and 549 are the columns next to the spared rectangle, and 474 is the first
    // line under it, so a copy that leaves out one pixel too many is noticed.
    for (POINT p : {POINT{0, 0}, POINT{43, 460}, POINT{549, 460}, POINT{300, 474}, POINT{621, 579}})
        EXPECT_EQ(GetPixel(window.dc, p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
}

}  // namespace
