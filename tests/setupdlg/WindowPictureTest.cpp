// The window's picture, as tools and the demo save it, shows the native path field of
// the options panel over the painted page, as its user sees it.
#include "tests/setupdlg/SetupDialogFixture.h"

#include <cstdint>
#include <vector>

using namespace setupdlgtest;

namespace {

constexpr int kCustomX = kWidth - 80, kCustomY = kHeight - 33;
const RECT kPathField{44, kHeight + 43, 549, kHeight + 69};

bool Dark(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

int DarkPixelsIn(const std::vector<uint32_t>& pixels, int width, const RECT& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Dark(pixels[static_cast<size_t>(y) * width + x])) ++count;
    return count;
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

using WindowPictureTest = SetupDialogTest;

TEST_F(WindowPictureTest, TheOptionsPagePictureShowsThePathFieldOverThePaintedPage) {
    Run([&](HWND hwnd, WebsiteSmallDownloader& dlg) {
        SendClick(hwnd, kCustomX, kCustomY);
        ASSERT_TRUE(IsWindowVisible(dlg.Controls().PathEdit()));
        std::vector<uint32_t> picture, buffer;
        int width = 0, height = 0, bufferWidth = 0, bufferHeight = 0;
        // Once GTK has shown the field and the panel is painted: the path's text is dark
        // ink inside the field, and outside it the picture is the painted page, pixel
        // for pixel.
        int ink = 0, differing = -1;
        EXPECT_TRUE(WaitFor([&] {
            if (!platform::GetWindowPicture(hwnd, picture, width, height) ||
                !platform::GetWindowPixels(hwnd, buffer, bufferWidth, bufferHeight) ||
                height != kHeight + 175 || width != bufferWidth || height != bufferHeight)
                return false;
            ink = DarkPixelsIn(picture, width, kPathField);
            differing = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (!Inside(kPathField, x, y) && picture[static_cast<size_t>(y) * width + x] !=
                                                         buffer[static_cast<size_t>(y) * width + x])
                        ++differing;
            return ink > 40 && differing == 0;
        })) << "path ink "
            << ink << ", pixels differing outside the field " << differing;
        // The window's own painting spares the field: the path comes from the child.
        EXPECT_EQ(DarkPixelsIn(buffer, width, kPathField), 0);
    });
}

}  // namespace
