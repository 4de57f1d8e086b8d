// The window shadow: its image computed on pixels and a window without a compositor
// left alone (tests/shadow runs the shadow window under a compositor).
#include "skin/WndShadow.h"

#include "tests/skin/SkinTestDialog.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace skintest;

namespace {

// Lets the tests address pixels from the top left although the rows are stored from the bottom:
// with a height of 465, y = 0 reads stored row 464.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // rows bottom-up, as the shadow's DIB stores them
    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(height - 1 - y) * width + x];
    }
    int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
};

// Runs the image computation without any window. The image is the dialog plus one shadow size on
// each side, and starts zeroed so that untouched pixels read as fully transparent. The rectangle's
// position is arbitrary; only its extent enters the size of the image.
Image Shadow(CWndShadow& shadow, int w, int h) {
    Image image;
    image.width = w + 2 * shadow.Size();
    image.height = h + 2 * shadow.Size();
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    RECT dialog{200, 150, 200 + w, 150 + h};
    shadow.MakeShadow(image.pixels.data(), nullptr, dialog);
    return image;
}

// The alpha at `d` pixels outside the dialog's straight edge.
int ExpectedAlpha(int size, int sharpness, int darkness, int d) {
    // Restates the expected fade independently of the drawing code. With size 30, sharpness 10 and
    // darkness 30, `centre` is 20, so d = 19 gives 30 and d = 25 gives (1 - 5/11) * 30, cut to 16.
    // With 20, 35 and 120 the fade starts 15 pixels inside the edge, so d = 1 counts as distance
    // 16 and gives 66.
    int eroded = sharpness > size ? sharpness - size : 0;
    int centre = size > sharpness ? size - sharpness : 0;
    int k = std::max(size, sharpness);
    int distance = d + eroded;
    if (distance < centre) return darkness;
    if (distance > k) return 0;
    // The added 1 keeps the divisor above zero for a sharpness of 0 and leaves a small fraction at
    // the last distance. The cast drops the fraction, so values round down.
    return static_cast<uint8_t>((1.0 - (distance - centre) / (sharpness + 1.0)) * darkness);
}

// Layered windows take colour already multiplied by alpha. The grey level 50 at alpha 29 becomes
// 50 * 29 / 255 = 5 in each channel, so the pixel is 0x1D050505.
uint32_t Premultiplied(int alpha) {
    uint32_t a = static_cast<uint32_t>(alpha), c = 50u * a / 255u;
    return a << 24 | c << 16 | c << 8 | c;
}

// With a size of 30 the dialog covers columns 30 to 651 and rows 30 to 434 of the image, both ends
// included. The distances below are counted from those outermost dialog pixels.
TEST(WndShadowImageTest, ADialogOf622By405GetsA682By465ShadowThatFadesFromItsEdges) {
    CWndShadow shadow;
    Image image = Shadow(shadow, 622, 405);
    ASSERT_EQ(image.width, 682);
    ASSERT_EQ(image.height, 465);
    // Nothing under the dialog.
    for (int y = 30; y < 435; ++y)
        for (int x = 30; x < 652; ++x) ASSERT_EQ(image.At(x, y), 0u) << x << "," << y;
    // Darkest next to each edge, falling to 0 over `sharpness` pixels.
    const int midX = 341, midY = 232;
    // All four sides must give the same pixel at the same distance. At d = 30 the formula gives 30
    // * (1 - 30/31) = 0.97, which is cut to 0.
    for (int d = 1; d <= 30; ++d) {
        uint32_t expected = Premultiplied(ExpectedAlpha(30, 30, 30, d));
        EXPECT_EQ(image.At(30 - d, midY), expected) << "left " << d;
        EXPECT_EQ(image.At(651 + d, midY), expected) << "right " << d;
        EXPECT_EQ(image.At(midX, 30 - d), expected) << "top " << d;
        EXPECT_EQ(image.At(midX, 434 + d), expected) << "bottom " << d;
    }
    EXPECT_EQ(image.Alpha(29, midY), 29);  // 30 * (1 - 1/31)
    EXPECT_EQ(image.Alpha(0, midY), 0);
    // Corners fade with the distance from the dialog's corner pixel.
    for (int d = 1; d <= 21; ++d) {
        // A step of d along the diagonal lies d times the root of 2 from the corner. At d = 21
        // that is about 29.7, still within the radius of 30, and gives alpha 1; at d = 22 it would
        // be 31.1 and outside, which is why the loop stops at 21.
        double distance = std::sqrt(2.0) * d;
        int expected = static_cast<uint8_t>((1.0 - distance / 31.0) * 30);
        EXPECT_EQ(image.Alpha(30 - d, 30 - d), expected) << d;
        EXPECT_EQ(image.Alpha(651 + d, 434 + d), expected) << d;
    }
    EXPECT_EQ(image.At(0, 0), 0u);
}

// The cases cover a fade as wide as the shadow, narrower than it, wider than it, at the highest
// alpha, and with no fade at all. The last one, {12, 0, 60}, expects 60 at each of the 12
// distances.
TEST(WndShadowImageTest, SizeSharpnessAndDarknessShapeTheFade) {
    struct Case {
        int size, sharpness, darkness;
    } cases[] = {{30, 30, 30}, {30, 10, 30}, {20, 35, 120}, {10, 10, 255}, {12, 0, 60}};
    for (const auto& c : cases) {
        CWndShadow shadow;
        shadow.SetLook(c.size, c.sharpness, c.darkness, 0, 0);
        Image image = Shadow(shadow, 200, 120);
        ASSERT_EQ(image.width, 200 + 2 * c.size);
        int midY = image.height / 2, midX = image.width / 2;
        for (int d = 1; d <= c.size; ++d) {
            int expected = ExpectedAlpha(c.size, c.sharpness, c.darkness, d);
            EXPECT_EQ(image.Alpha(c.size - d, midY), expected)
                << c.size << "/" << c.sharpness << "/" << c.darkness << " d=" << d;
            EXPECT_EQ(image.Alpha(midX, c.size - d), expected)
                << c.size << "/" << c.sharpness << "/" << c.darkness << " d=" << d;
        }
        // Full darkness up to the fade when the shadow is wider than its fade.
        if (c.size > c.sharpness) {
            EXPECT_EQ(image.Alpha(c.size - 1, midY), c.darkness);
        }
        // The hole is sampled every 7 rows and 5 columns, which keeps the number of checks low
        // across the cases.
        for (int y = c.size; y < c.size + 120; y += 7)
            for (int x = c.size; x < c.size + 200; x += 5) ASSERT_EQ(image.At(x, y), 0u);
    }
}

// Moving the shadow right and down moves the dialog left and up within the image: 30 - 6 = 24 and
// 30 - 8 = 22. The hole must follow the dialog rather than stay centred.
TEST(WndShadowImageTest, AnOffsetShadowLeavesTheHoleWhereTheDialogIs) {
    CWndShadow shadow;
    shadow.SetLook(30, 10, 40, 6, 8);
    Image image = Shadow(shadow, 100, 60);
    // The shadow window sits 6 right and 8 down, so the dialog is at (24, 22) in it.
    for (int y = 22; y < 82; ++y)
        for (int x = 24; x < 124; ++x) ASSERT_EQ(image.At(x, y), 0u) << x << "," << y;
    // Below and right of the dialog the shadow shows at full darkness.
    EXPECT_EQ(image.Alpha(126, 84), 40);
    // The shadow's own body covers columns 30 to 129 and rows 30 to 89. This point is inside it
    // but below the hole, which ends at row 81, so no fade applies.
    EXPECT_EQ(image.Alpha(70, 85), 40);
}

// Records in SetUp whether a compositor runs and whether shadows could be initialised, so each
// test can decide whether it applies. A test stores its window in `hwnd` and TearDown destroys it.
class WndShadowWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
        // The call may succeed and still report that composition is off, so both the result and
        // the flag are needed.
        composited = DwmIsCompositionEnabled(&enabled) == S_OK && enabled;
        // Initialisation succeeds at most once per process, so a later test would see false even
        // with shadows working. The static flag carries the first success over to the tests that
        // follow.
        layered = CWndShadow::InitializeShadows(nullptr) || ranLayered;
        ranLayered = ranLayered || layered;
    }
    void TearDown() override {
        // The test's local TestDlg is already gone here. Its destructor has cleared `current`, so
        // the messages sent during destruction do not reach a dead object.
        if (hwnd) DestroyWindow(hwnd);
        platform::PumpMessages();
    }
    HWND hwnd = nullptr;
    BOOL enabled = FALSE;
    bool composited = false;
    bool layered = false;
    static inline bool ranLayered = false;
};

TEST_F(WndShadowWindowTest, WithoutACompositorThereIsNoShadowAndTheDialogIsUnchanged) {
    if (composited) GTEST_SKIP() << "a compositor runs";
    EXPECT_FALSE(layered);
    EXPECT_FALSE(CWndShadow::InitializeShadows(nullptr));  // once per process
    TestDlg dialog(622, 405);
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    LONG_PTR procBefore = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    CWndShadow shadow;
    // Attaching twice must be as harmless as attaching once. An unchanged window procedure shows
    // that the dialog was not subclassed.
    shadow.Attach(hwnd);
    shadow.Attach(hwnd);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), procBefore);
    // The handle value -1, not null, is what the shadow reports when it has no window.
    EXPECT_EQ(shadow.ShadowWindow(), reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)));
    EXPECT_EQ(shadow.GetStatus(), 0);
    // Moving, resizing, minimising and restoring are the events a shadow would follow. The dialog
    // must come back with its new size of 622 by 580.
    MoveWindow(hwnd, 10, 20, 622, 580, TRUE);
    ShowWindow(hwnd, SW_MINIMIZE);
    ShowWindow(hwnd, SW_RESTORE);
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, 622);
    EXPECT_EQ(r.bottom - r.top, 580);
    // The command must arrive exactly once, which shows that the dialog's message routing still
    // works after Attach.
    SendMessageW(hwnd, WM_COMMAND, 4000, 0);
    ASSERT_EQ(dialog.Commands().size(), 1u);
    EXPECT_EQ(dialog.Commands()[0].first, 4000u);
}

// Pixels of the dialog over a plain desktop, with and without its shadow: what a user
// sees with and without a compositor. SKIN_RENDER_DIR keeps the files.
TEST_F(WndShadowWindowTest, RendersTheDialogWithAndWithoutItsShadow) {
    TestDlg dialog(300, 160);
    dialog.background = RGB(74, 71, 181);
    hwnd = Open(dialog);
    ASSERT_NE(hwnd, nullptr);
    // Painting directly makes sure the window has its content before the pixels are read, without
    // depending on a paint message having been handled.
    dialog.OnPaint();
    std::vector<uint32_t> window;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::GetWindowPixels(hwnd, window, w, h));
    CWndShadow shadow;
    // Sized from the captured window, so the offsets used below to lay the dialog over the shadow
    // match.
    Image image = Shadow(shadow, w, h);
    const char* keep = std::getenv("SKIN_RENDER_DIR");
    testsupport::TempDir dir;
    // The temporary directory is created in either case but used only when the variable is not
    // set.
    std::string folder = keep ? std::string(keep) : dir.Path();
    const uint32_t desktop = 0xE4E8EC;  // a plain light desktop
    for (bool withShadow : {false, true}) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = image.width;
        // A negative height makes the rows run from the top, so `out` can be indexed with y
        // directly, unlike the shadow's own buffer.
        info.bmiHeader.biHeight = -image.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        auto* out = static_cast<uint32_t*>(bits);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                uint32_t pixel = desktop;
                if (withShadow) {  // premultiplied source over the desktop
                    uint32_t s = image.At(x, y), a = s >> 24;
                    uint32_t result = 0;
                    for (int shift = 0; shift < 24; shift += 8) {
                        // The source is added as it stands because it is already multiplied by its
                        // alpha. For alpha 29 and channel 5 over a desktop blue of 236: 5 + 236 *
                        // 226 / 255 = 5 + 209 = 214.
                        uint32_t channel =
                            ((s >> shift) & 0xFF) + ((desktop >> shift) & 0xFF) * (255 - a) / 255;
                        // The limit keeps a sum above 255 from spilling into the next channel.
                        result |= std::min(channel, 255u) << shift;
                    }
                    pixel = result;
                }
                // The dialog is laid over the shadow last, in both pictures; `dx` and `dy` are the
                // position within the window and are negative in the left and top margins.
                int dx = x - shadow.Size(), dy = y - shadow.Size();
                if (dx >= 0 && dy >= 0 && dx < w && dy < h)
                    pixel = window[static_cast<size_t>(dy) * w + dx];
                out[static_cast<size_t>(y) * image.width + x] = 0xFF000000u | pixel;
            }
        }
        std::string path =
            folder + (withShadow ? "/shadow-composited.png" : "/shadow-no-compositor.png");
        EXPECT_TRUE(platform::SaveBitmapPng(bitmap, path.c_str()));
        if (withShadow) {
            // Column 25 is 5 pixels left of the dialog, where the expected alpha is 25, so the
            // desktop colour must have changed there.
            EXPECT_NE(out[static_cast<size_t>(image.height / 2) * image.width + 25] & 0xFFFFFF,
                      desktop);
        }
        // This also frees the memory behind `out`, so the pixel check has to come first.
        DeleteObject(bitmap);
    }
}

}  // namespace
