/*
 * Checks the download page in two ways: the size texts by value, and the painted page by reading
 * pixels back from a bitmap in memory. The fixture selects that bitmap into its own device context
 * and gives the painter flat single-coloured images, so a pixel's colour tells which image it came
 * from or that text covers it. Each Paint draws over the result of the one before, so the pixel
 * checks refer to the latest call.
 */
#include "setup/DownloadPagePainter.h"
#include "setup/PageLayout.h"
#include "tests/lang/LanguageFixture.h"
#include "tests/setup/SolidImage.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadSizeTextTest, UnitsSwitchAboveOneKibAndOneMib) {
    struct Case {
        uint32_t bytes;
        const wchar_t* text;
    };
    // A unit takes over one byte past its limit: 1048576 is still shown as 1024.00KB. The largest
    // value comes to 4095.999999 MB, which two decimals round to 4096.00.
    const Case cases[] = {
        {0, L"0Byte"},
        {1024, L"1024Byte"},
        {1025, L"1.00KB"},
        {1048576, L"1024.00KB"},
        {1048577, L"1.00MB"},
        {3 * 1048576 / 2, L"1.50MB"},
        {0xFFFFFFFFu, L"4096.00MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(DownloadPagePainter::FormatSize(c.bytes), c.text);
}

class DownloadPagePainterTest : public LanguageFixture {
protected:
    void SetUp() override {
        LanguageFixture::SetUp();
        SelectLanguage(L"Clipvane", 0x0409);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 622, 405);
        old = SelectObject(dc, bitmap);
        font = PageLayout::CreatePageFont(dc, 14, FontUnit::Pixels);
    }
    void TearDown() override {
        // A bitmap should not be deleted while it is selected into a device context, so the old
        // one goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteObject(font);
        DeleteDC(dc);
        LanguageFixture::TearDown();
    }
    // Pixels of the status band that are not background.
    int Inked(const RECT& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += GetPixel(dc, x, y) != RGB(0xEE, 0xEE, 0xEE);
        return count;
    }

    SolidImage background{622, 405, 0x00EEEEEE}, emblem{311, 311, 0x00202020},
        ringEmblem{311, 311, 0x00048FF1};
    // Built from views of the images above, so it has to be declared after them.
    DownloadPagePainter painter{PageGeometry::Make(622, 405),
                                {background.View(), emblem.View(), ringEmblem.View()}};
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    HFONT font = nullptr;
};

TEST_F(DownloadPagePainterTest, TextsFollowWhatIsKnownOfTheDownload) {
    const RECT speed{20, 358, 120, 378}, percent{502, 358, 602, 378};
    // Nothing known yet: only the centred status line.
    EXPECT_EQ(painter.Paint(dc, bitmap, {0, 0, 0, 0}, font, RGB(25, 140, 229)), 0);
    EXPECT_EQ(Inked(speed), 0);
    EXPECT_EQ(Inked(percent), 0);
    EXPECT_GT(Inked({40, 358, 582, 378}), 0);
    // Size known, nothing received; then every byte received: still no figures.
    EXPECT_EQ(painter.Paint(dc, bitmap, {0, 0, 1000, 0}, font, RGB(25, 140, 229)), 0);
    EXPECT_EQ(painter.Paint(dc, bitmap, {100, 1000, 1000, 0}, font, RGB(25, 140, 229)), 0);
    EXPECT_EQ(Inked(percent), 0);
    // Under way: speed, percentage and the ring.
    EXPECT_EQ(painter.Paint(dc, bitmap, {62, 629, 1000, 2048}, font, RGB(25, 140, 229)), 62);
    EXPECT_GT(Inked(speed), 0);
    EXPECT_GT(Inked(percent), 0);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(GetPixel(dc, 156 + 49, 24 + 49), RGB(0x04, 0x8F, 0xF1));  // upper left: ringed
}

}  // namespace
