// Control geometry, defaults and drawing into memory DCs, and the skin bitmaps.
#include "skin/BMData.h"
#include "skin/ButtonColorCtrlEx.h"
#include "skin/CheckButtonCtrlEx.h"
#include "skin/SkinBitmap.h"
#include "skin/StaticCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Lets the tests read members that the controls do not offer publicly. The this-> is needed
// because Base is a template parameter, and its members are not looked up otherwise.
template <typename Base>
class Open : public Base {
public:
    using Base::Base;
    int State() { return this->state; }
    UINT Format() { return this->textFormat; }
    int GroupId() { return this->groupId; }
};

TEST(CommonRectTest, InflateAndDeflateClampOnlyLeftAndTop) {
    struct Case {
        RECT start;
        int d;
        bool deflate;
        RECT expected;
    } cases[] = {
        {{2, 2, 100, 40}, 5, true, {7, 7, 95, 35}},
        {{-10, 0, 20, 20}, 5, true, {0, 5, 15, 15}},
        {{3, 4, 10, 10}, 5, false, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, 6, true, {6, 6, 4, 4}},  // inverted, not clamped on the right
    };
    // Deflating {-10, 0, 20, 20} by 5 takes left to -5, which is clamped to 0, while right becomes
    // 15. Inflating {3, 4, 10, 10} by 5 would give -2 and -1 for left and top, so both become 0.
    // Right and bottom are plain sums.
    for (const auto& c : cases) {
        CommonRect r(c.start.left, c.start.top, c.start.right, c.start.bottom);
        c.deflate ? r.Deflate(c.d) : r.Inflate(c.d);
        EXPECT_EQ(r.rect.left, c.expected.left);
        EXPECT_EQ(r.rect.top, c.expected.top);
        EXPECT_EQ(r.rect.right, c.expected.right);
        EXPECT_EQ(r.rect.bottom, c.expected.bottom);
        EXPECT_EQ(r.Width(), c.expected.right - c.expected.left);
        EXPECT_EQ(r.Height(), c.expected.bottom - c.expected.top);
    }
    CommonRect r(2, 2, 100, 40);
    r.Deflate(5);
    EXPECT_EQ(r.Width(), 88);
    EXPECT_EQ(r.Height(), 28);
}

TEST(CommonCtrlTest, ANewControlIsVisibleEnabledAndCentresOneLine) {
    Open<StaticCtrl> text(nullptr, 1, 2, 30, 40);
    EXPECT_TRUE(text.IsVisible());
    EXPECT_TRUE(text.IsEnabled());
    EXPECT_EQ(text.GetId(), -1);
    EXPECT_EQ(text.GroupId(), -1);
    // 0x25 is DT_SINGLELINE (0x20), DT_VCENTER (4) and DT_CENTER (1).
    EXPECT_EQ(text.Format(), 0x25u);
    // The last two constructor arguments are the right and bottom edges, not a size: 30 - 1 is 29.
    EXPECT_EQ(text.GetRect()->Width(), 29);
    Open<ButtonCtrlEx> button(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(button.State(), 0);
}

TEST(CommonCtrlTest, HitTestIncludesTheRightAndBottomEdges) {
    StaticCtrl c(nullptr, 10, 20, 50, 60);
    // PtInRect would leave this corner out. Two controls that share an edge therefore both claim
    // the points on it.
    EXPECT_TRUE(c.HitTest(50, 60));
    EXPECT_TRUE(c.HitTest(10, 20));
    EXPECT_FALSE(c.HitTest(51, 60));
    EXPECT_FALSE(c.HitTest(50, 61));
    EXPECT_FALSE(c.HitTest(9, 30));
}

TEST(CommonCtrlTest, MissingBitmapOrDcDrawsNothing) {
    StaticCtrl c(nullptr, 0, 0, 10, 10);
    HDC dc = CreateCompatibleDC(nullptr);
    // The result is 1 although nothing is drawn, so a caller cannot tell from it whether the image
    // appeared.
    EXPECT_EQ(c.DrawBitmap(dc, nullptr), 1);
    HBITMAP image = LoadSkinBitmap(140);
    EXPECT_EQ(c.DrawBitmap(nullptr, image), 1);
    DeleteObject(image);
    EXPECT_EQ(c.DrawBitmapAt(dc, nullptr, 0, 0, 5, 5), 1);
    DeleteDC(dc);
}

TEST(ButtonCtrlExTest, DisablingShowsTheDisabledStateUntilTheMouseComes) {
    Open<ButtonCtrlEx> b(nullptr, 0, 0, 50, 20);
    b.SetEnabled(false);
    EXPECT_EQ(b.State(), 3);
    EXPECT_EQ(b.OnLButtonDown(5, 5), 0);
    EXPECT_EQ(b.OnMouseMove(5, 5), 0);
    b.SetEnabled(true);
    // Enabling alone leaves the state at 3; the next mouse move inside the control sets it to 1.
    // Code that enables a button must not expect its look to change before that.
    EXPECT_EQ(b.State(), 3);
    EXPECT_EQ(b.OnMouseMove(5, 5), 1);
    EXPECT_EQ(b.State(), 1);
    // Moving out while pressed cancels the press on its own.
    EXPECT_EQ(b.OnLButtonDown(5, 5), 1);
    // The release that follows is back inside the button and still returns 0, because leaving has
    // already dropped the press.
    EXPECT_EQ(b.OnMouseMove(80, 5), 0);
    EXPECT_EQ(b.OnLButtonUp(5, 5), 0);
}

TEST(CheckButtonCtrlTest, AClickDoesNotToggleTheCheck) {
    CheckButtonCtrlEx check(nullptr, 0, 0, 50, 20);
    check.SetChecked(1);
    check.OnLButtonDown(5, 5);
    check.OnLButtonUp(5, 5);
    // A full press and release leaves the value from SetChecked, so whoever handles the click has
    // to set the new one.
    EXPECT_EQ(check.IsChecked(), 1);
}

// A white memory canvas for drawing controls.
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        // The DC's first bitmap is kept because a bitmap cannot be deleted while it is selected;
        // the destructor puts it back before it deletes this one.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(0xFFFFFF);
        FillRect(dc, &all, white);
        DeleteObject(white);
        font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           L"\u5fae\u8f6f\u96c5\u9ed1");
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteObject(font);
        DeleteDC(dc);
    }
    // Copies the whole bitmap for one pixel, which is fine for a few probes but slow in a loop.
    // The mask drops the top byte, which is not part of the colour.
    uint32_t At(int x, int y) {
        std::vector<uint32_t> p(static_cast<size_t>(width) * height);
        GetBitmapBits(bitmap, static_cast<LONG>(p.size() * 4), p.data());
        return p[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }
    // First and last rows with dark ink.
    std::pair<int, int> InkRows() {
        std::vector<uint32_t> p(static_cast<size_t>(width) * height);
        GetBitmapBits(bitmap, static_cast<LONG>(p.size() * 4), p.data());
        // Without ink the rows stay {-1, -1} and inkLeft ends up as the canvas width. Only the low
        // byte, blue, is tested, so a strong blue counts as blank and a dark blue value counts as
        // ink whatever the red and green are.
        int first = -1, last = -1, left = width;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((p[static_cast<size_t>(y) * width + x] & 0xFF) < 128) {
                    if (first < 0) first = y;
                    last = y;
                    left = std::min(left, x);
                }
        // A second result beside the returned rows: inkLeft is stale until InkRows has run on the
        // current drawing.
        inkLeft = left;
        return {first, last};
    }
    int LineHeight() {
        HGDIOBJ previous = SelectObject(dc, font);
        RECT r{0, 0, 1000, 0};
        // DT_CALCRECT draws nothing; it only sets the rectangle to the text's size, so bottom,
        // starting from 0, becomes the line height.
        DrawTextW(dc, L"Xg", -1, &r, DT_SINGLELINE | DT_CALCRECT);
        SelectObject(dc, previous);
        return r.bottom;
    }
    HDC dc;
    HFONT font;
    int width, height, inkLeft = 0;

private:
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(StaticCtrlTest, TextPlacementFollowsTheFormat) {
    const wchar_t* twoLines = L"Installation needs more free space here";
    struct Case {
        UINT format;
        const wchar_t* text;
        const char* name;
    } cases[] = {{DT_EDITCONTROL | DT_WORDBREAK, twoLines, "edit"},
                 {DT_WORDBREAK, twoLines, "wordbreak"},
                 {DT_SINGLELINE | DT_VCENTER, L"Setup", "single"}};
    for (const auto& c : cases) {
        Canvas canvas(300, 200);
        int line = canvas.LineHeight();
        // Wide enough for about half the text: two lines in a control three lines high.
        RECT probe{0, 0, 1000, 0};
        HGDIOBJ previous = SelectObject(canvas.dc, canvas.font);
        DrawTextW(canvas.dc, twoLines, -1, &probe, DT_SINGLELINE | DT_CALCRECT);
        SelectObject(canvas.dc, previous);
        // A text 250 pixels wide on one line gets a control 150 wide, so it has to break, and the
        // rest fits on the second line.
        int width = probe.right * 6 / 10;
        StaticCtrl text(nullptr, 20, 30, 20 + width, 30 + 3 * line);
        text.SetFont(canvas.font);
        text.SetTextFormat(c.format);
        text.SetText(c.text);
        text.SetTextColor(0);
        EXPECT_EQ(text.Draw(canvas.dc), 1);
        // Has to come after Draw and before inkLeft is read below.
        auto rows = canvas.InkRows();
        RECT drawn{};
        text.GetDrawnRect(&drawn);
        EXPECT_EQ(drawn.left, 20);
        EXPECT_EQ(drawn.top, 30);
        EXPECT_NEAR(canvas.inkLeft, 20, 2) << c.name;
        if (c.format & DT_EDITCONTROL) {
            // The drawn rectangle is just the height of the two lines, though the ink starts half
            // a line lower. With a line height of 18 the rectangle is 36 high, and the ink lies
            // between rows 39 and 75.
            EXPECT_EQ(drawn.bottom - drawn.top, 2 * line);
            EXPECT_GE(rows.first, 30 + line / 2) << c.name;  // half a line below the top
            EXPECT_LE(rows.second, 30 + line / 2 + 2 * line) << c.name;
        } else if (c.format & DT_WORDBREAK) {
            EXPECT_LT(rows.first, 30 + line / 2) << c.name;  // starts at the top
        } else {
            // With a line height of 18 the control spans rows 30 to 84, and the centred line has
            // to stay within rows 48 to 66.
            EXPECT_GE(rows.first, 30 + line) << c.name;  // the middle line of three
            EXPECT_LE(rows.second, 30 + 2 * line) << c.name;
        }
    }
}

TEST(ButtonColorCtrlExTest, ZeroFillsDrawOnlyTheText) {
    Canvas canvas(120, 40);
    ButtonColorCtrlEx flat(nullptr, 0, 0, 120, 40);
    flat.SetText(L"Start");
    flat.SetFont(canvas.font);
    flat.Draw(canvas.dc);
    // No fill or border colours were set, so the white canvas still shows near the corner.
    EXPECT_EQ(canvas.At(1, 1), 0xFFFFFFu);
    EXPECT_GE(canvas.InkRows().first, 0);

    Canvas filled(120, 40);
    ButtonColorCtrlEx install(nullptr, 0, 0, 120, 40);
    // RGB() keeps red in the low byte, while the canvas reads back with red on top, so RGB(255,
    // 237, 199) is expected as 0xFFEDC7. The first of the four colours is for the normal state.
    install.SetBorderColors(RGB(255, 237, 199), RGB(241, 143, 4), RGB(241, 143, 4),
                            RGB(241, 143, 4));
    install.SetFillColors(RGB(0, 0, 255), RGB(241, 143, 4), RGB(241, 143, 4), RGB(215, 0, 215));
    // With a border two pixels wide, (1, 1) lies on the border and (10, 10) in the fill.
    install.SetBorderWidth(2);
    install.Draw(filled.dc);
    EXPECT_EQ(filled.At(1, 1), 0xFFEDC7u);    // border, normal state (0xRRGGBB)
    EXPECT_EQ(filled.At(10, 10), 0x0000FFu);  // inner fill
}

TEST(SkinBitmapTest, EveryImageHasItsSize) {
    struct Case {
        std::vector<int> ids;
        int width, height;
    } cases[] = {
        {{132, 133, 182, 183, 190}, 311, 311},
        {{138, 139, 187, 188}, 197, 44},
        {{140, 142, 143, 144, 146, 147, 148, 149, 150, 151, 178, 179, 180}, 17, 21},
        {{157, 158, 159, 160}, 14, 14},
        {{165, 166, 167, 168}, 13, 7},
        {{169, 170, 171}, 26, 26},
        {{174, 176, 177}, 100, 32},
        {{175}, 30, 30},
        {{185, 191}, 622, 405},
        {{192}, 52, 52},
    };
    for (const auto& c : cases) {
        for (int id : c.ids) {
            BMData image;
            // Stops the test at the first image that does not load, since its size would mean
            // nothing; a wrong size is only noted, and the loop goes on.
            ASSERT_EQ(image.Load(id), 1) << id;
            EXPECT_EQ(image.width, c.width) << id;
            EXPECT_EQ(image.height, c.height) << id;
        }
    }
}

TEST(SkinBitmapTest, PixelsAreBlueGreenRedFromTheTop) {
    BMData image;
    ASSERT_EQ(image.Load(185), 1);
    // The finish background is orange all over its corners.
    const unsigned char* p = image.pixels;
    EXPECT_GT(p[2], 200);  // red
    EXPECT_LT(p[0], 60);   // blue
    BMData plain;
    ASSERT_EQ(plain.Load(191), 1);
    // All three channels have to be 0xFF, as one lower bit in any of them changes the combined
    // value.
    EXPECT_EQ(plain.pixels[0] | plain.pixels[1] << 8 | plain.pixels[2] << 16, 0xFFFFFF);
}

TEST(SkinBitmapTest, AFailedLoadKeepsTheOldPixelsAndAReloadReplacesThem) {
    BMData image;
    EXPECT_EQ(image.Load(4711), 0);
    EXPECT_EQ(image.bitmap, nullptr);
    ASSERT_EQ(image.Load(140), 1);
    unsigned char* first = image.pixels;
    // After a failed load only the bitmap handle is null; pixels and width still describe the
    // image before it. Callers have to check the result or the handle, not the pixels.
    EXPECT_EQ(image.Load(4711), 0);
    EXPECT_EQ(image.bitmap, nullptr);
    EXPECT_EQ(image.pixels, first);
    EXPECT_EQ(image.width, 17);
    ASSERT_EQ(image.Load(191), 1);
    EXPECT_EQ(image.width, 622);
    EXPECT_NE(image.bitmap, nullptr);
}

}  // namespace
