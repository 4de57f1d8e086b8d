// Bitmaps, DIB sections, copies and fills on memory DCs (no display needed).
#include "platform/win32.h"
#include "platform/window/WindowSnapshot.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Reads a bitmap of 32 bits per pixel as one value per pixel, rows from the top, so a 7 by 3
// bitmap asks for 84 bytes. A count that differs is reported as a failure, but the caller goes on
// with what was read.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_EQ(GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data()),
              static_cast<LONG>(pixels.size() * 4));
    // The top byte carries no colour and its content is left open, so it is cleared before any
    // comparison.
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

TEST(BitmapTest, CompatibleBitmapReportsItsSizeAndBits) {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 3);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 7);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // Seven pixels of four bytes give 28, already a multiple of the row alignment, so no padding
    // follows a row.
    EXPECT_EQ(info.bmWidthBytes, 28);
    std::vector<uint32_t> in(21);
    // The last value is 20 * 0x010203 = 0x14283C: all stay within 24 bits, so the mask in Pixels
    // takes nothing from them.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint32_t>(i * 0x010203);
    EXPECT_EQ(SetBitmapBits(bitmap, 84, in.data()), 84);
    EXPECT_EQ(Pixels(bitmap, 7, 3), in);
    // A short buffer gets only what fits.
    uint32_t two[2] = {};
    EXPECT_EQ(GetBitmapBits(bitmap, 8, two), 8);
    EXPECT_EQ(two[1], in[1]);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
}

TEST(BitmapTest, FillAndBlitBetweenMemoryDcs) {
    HDC source = CreateCompatibleDC(nullptr);
    HDC dest = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(source, 20, 10);
    HBITMAP b = CreateCompatibleBitmap(dest, 20, 10);
    HGDIOBJ oldA = SelectObject(source, a);
    HGDIOBJ oldB = SelectObject(dest, b);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    // Right and bottom edges are exclusive: the corner covers pixels 0 to 4 in both directions.
    RECT all{0, 0, 20, 10}, corner{0, 0, 5, 5}, inverted{10, 10, 5, 5};
    FillRect(source, &all, red);
    FillRect(source, &corner, blue);
    FillRect(source, &inverted, blue);  // empty: nothing
    FillRect(dest, &all, blue);
    // Source column x lands in column x + 10: pixel (12, 2) comes from (2, 2) in the blue corner,
    // and (17, 7) from (7, 7), still red.
    EXPECT_TRUE(BitBlt(dest, 10, 0, 10, 10, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dest, 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dest, 12, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dest, 17, 7), RGB(255, 0, 0));
    // This pixel would be blue if the inverted rectangle had been put in order and filled, for it
    // would then span 5 to 9.
    EXPECT_EQ(GetPixel(source, 7, 7), RGB(255, 0, 0));
    // A bitmap selected into a DC cannot be deleted.
    EXPECT_FALSE(DeleteObject(a));
    SelectObject(source, oldA);
    SelectObject(dest, oldB);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(source);
    DeleteDC(dest);
}

TEST(BitmapTest, BottomUpDibRowsAreStoredFromTheBottom) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 3;  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* rows = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i], 0u);
    rows[0] = 0xFF112233;  // bottom-left pixel
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // The first stored row is y = 2, the last of three. The 0xFF in the top byte does not show in
    // the colour read back.
    EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    SetPixel(dc, 3, 0, RGB(1, 2, 3));  // top-right lands in the last stored row
    // Index 11 is stored row 2, column 3. The bits hold red in the high colour byte, whereas a
    // COLORREF holds it in the low one.
    EXPECT_EQ(rows[11] & 0xFFFFFF, 0x010203u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST(BitmapTest, SkinBitmapsLoadFromTheResourceTable) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(191));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, 622);
    EXPECT_EQ(info.bmHeight, 405);
    // An id without a resource gives null.
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(4711)), nullptr);
    testsupport::TempDir dir;
    EXPECT_TRUE(platform::SaveBitmapPng(bitmap, (dir / "plain.png").c_str()));
    DeleteObject(bitmap);
}

TEST(BitmapTest, DpiComesFromTheEnvironment) {
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 96);
    testsupport::ScopedEnv dpi("WIN32_STANDIN_DPI", "120");
    // The same call gave 96 just before, so the variable is looked up again and not remembered
    // from the first use.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 120);
}

}  // namespace
