// Text layout as the skinned controls rely on it, checked on rendered pixels and
// measured rectangles. Memory DCs need no display.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The bounding box of drawn pixels, with all four edges inclusive. It starts inside out so that
// the first pixel sets every edge through min and max; while right is still -1, nothing has been
// found.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
    // Twice the centre, which keeps halves exact in integers: ink from column 10 to 13 gives 23,
    // and the caller divides by 2.0 to get 11.5.
    int CentreX2() const { return left + right; }
    int CentreY2() const { return top + bottom; }
};

// A white canvas with a text font, drawing in black.
class Canvas {
public:
    Canvas(int width, int height, const wchar_t* face = L"ArialMT", int pixels = 20)
        : width(width), height(height) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        previous = SelectObject(dc, bitmap);
        // Clearing fills through the DC, so the bitmap must already be selected into it.
        Clear();
        // A negative height asks for the character height without internal leading, so the line
        // height comes out of the font and is measured by LineHeight instead of assumed.
        font = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    ~Canvas() {
        // The former objects go back first, because a bitmap still selected into a DC is not
        // deleted.
        SelectObject(dc, oldFont);
        SelectObject(dc, previous);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Clear() {
        RECT all{0, 0, width, height};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    // The rectangle is taken by value, so one box can serve several calls. The result is the
    // height that DrawTextW reports, which for centred or bottom-aligned lines includes the offset
    // from the top of the box.
    int Draw(const wchar_t* text, RECT rect, UINT format) {
        return DrawTextW(dc, text, -1, &rect, format);
    }
    // DT_CALCRECT makes DrawTextW change the rectangle instead of drawing; the changed copy is
    // returned and the caller's own stays as it was.
    RECT Measure(const wchar_t* text, RECT rect, UINT format) {
        DrawTextW(dc, text, -1, &rect, format | DT_CALCRECT);
        return rect;
    }
    // The bounding box of dark pixels within rows [top, bottom).
    Ink InkIn(int top = 0, int bottom = -1) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
        // A negative bottom stands for the canvas height, so a call without arguments searches the
        // whole canvas.
        if (bottom < 0) bottom = height;
        Ink ink;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = 0; x < width; ++x) {
                // One channel is enough for black text on white. Pixels at the pale edge of a
                // smoothed glyph, 128 and above, do not count as ink.
                if ((pixels[static_cast<size_t>(y) * width + x] & 0xFF) < 128) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
            }
        }
        return ink;
    }
    // The rectangle starts at 0, so its measured bottom is the height of one line. The width of
    // 1000 has no effect on a single line.
    int LineHeight() { return Measure(L"Xg", RECT{0, 0, 1000, 0}, DT_SINGLELINE).bottom; }

    HDC dc;
    int width, height;

private:
    HBITMAP bitmap;
    HFONT font;
    HGDIOBJ previous, oldFont;
};

TEST(DrawTextTest, SingleLineAlignmentPlacesTheTextInTheRectangle) {
    Canvas c(400, 120);
    const RECT box{50, 20, 350, 100};
    // Measured once with the same font; every vertical expectation below is built from it.
    int line = c.LineHeight();
    struct Case {
        UINT format;
        const char* name;
    } cases[] = {{DT_SINGLELINE | DT_VCENTER, "vcenter"},
                 {DT_SINGLELINE | DT_VCENTER | DT_CENTER, "centre"},
                 {DT_SINGLELINE | DT_VCENTER | DT_RIGHT, "right"},
                 {DT_SINGLELINE | DT_BOTTOM, "bottom"},
                 {DT_SINGLELINE, "top"}};
    for (const auto& k : cases) {
        // The canvas is shared by the cases, and ink left from the one before would widen the
        // bounding box.
        c.Clear();
        int returned = c.Draw(L"Hxllo", box, k.format);
        Ink ink = c.InkIn();
        ASSERT_FALSE(ink.Empty()) << k.name;
        RECT extent = c.Measure(L"Hxllo", box, k.format);
        int textWidth = extent.right - extent.left;
        int expectedTop = box.top;
        // For example, a line of 24 pixels in this box of 80 would start at 20 + (80 - 24) / 2 =
        // 48.
        if (k.format & DT_VCENTER) expectedTop = box.top + (box.bottom - box.top - line) / 2;
        if (k.format & DT_BOTTOM) expectedTop = box.bottom - line;
        // Ink lies within the line box that starts at expectedTop.
        EXPECT_GE(ink.top, expectedTop) << k.name;
        EXPECT_LE(ink.bottom, expectedTop + line) << k.name;
        // With vertical centring or bottom alignment, DrawTextW returns the distance from the top
        // of the box to the bottom of the text. A 24-pixel line starting at 48 would give 48 - 20
        // + 24 = 52; top-aligned text gives just the line height.
        if (k.format & (DT_VCENTER | DT_BOTTOM)) {
            EXPECT_EQ(returned, expectedTop - box.top + line) << k.name;
        } else {
            EXPECT_EQ(returned, line) << k.name;
        }
        int expectedLeft = box.left;
        if (k.format & DT_CENTER) expectedLeft = box.left + (box.right - box.left - textWidth) / 2;
        if (k.format & DT_RIGHT) expectedLeft = box.right - textWidth;
        // Glyphs do not fill their advance widths exactly, so the ink may begin and end a few
        // pixels off the measured extent.
        EXPECT_NEAR(ink.left, expectedLeft, 3) << k.name;
        EXPECT_NEAR(ink.right, expectedLeft + textWidth, 3) << k.name;
    }
}

TEST(DrawTextTest, SingleLineVerticalCentringPutsTheInkMidway) {
    Canvas c(300, 200);
    const RECT box{10, 30, 290, 170};
    c.Draw(L"HHHH", box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    Ink ink = c.InkIn();
    // Capitals sit above the baseline, so their middle is a little above the line's.
    EXPECT_NEAR(ink.CentreY2() / 2.0, (box.top + box.bottom) / 2.0, 5);
    EXPECT_NEAR(ink.CentreX2() / 2.0, (box.left + box.right) / 2.0, 2);
}

TEST(DrawTextTest, WordBreakCentresEveryLineAndStartsAtTheTop) {
    Canvas c(300, 200);
    const RECT box{20, 10, 220, 190};
    const wchar_t* text = L"aa bbbbbbbbbbbb cccccc ddddddddddddddddd e";
    int line = c.LineHeight();
    RECT extent = c.Measure(text, box, DT_WORDBREAK | DT_CENTER);
    // The number of lines depends on the font, so it is derived from the measured height. The
    // checks that follow make sure there is something to wrap and that the height is a whole
    // number of lines.
    int lines = (extent.bottom - extent.top) / line;
    ASSERT_GE(lines, 3);
    EXPECT_EQ((extent.bottom - extent.top) % line, 0);
    EXPECT_LE(extent.right - extent.left, box.right - box.left);
    c.Draw(text, box, DT_WORDBREAK | DT_CENTER);
    for (int i = 0; i < lines; ++i) {
        // Each pass looks at the band of one line only. Over the whole text, a line that was not
        // centred could hide behind a wider one that is.
        Ink ink = c.InkIn(box.top + i * line, box.top + (i + 1) * line);
        ASSERT_FALSE(ink.Empty()) << "line " << i;
        // The middle of the box is column 120. Width counted for the space at a line break would
        // push the ink to the left of it.
        EXPECT_NEAR(ink.CentreX2() / 2.0, (box.left + box.right) / 2.0, 2.5) << "line " << i;
    }
    Ink all = c.InkIn();
    EXPECT_LT(all.top, box.top + line);
    EXPECT_LE(all.bottom, box.top + lines * line);
}

TEST(DrawTextTest, CalcRectKeepsTheCornerAndTakesTheTextSize) {
    // Measuring does not depend on the size of the bitmap, so a tiny canvas will do.
    Canvas c(10, 10);
    int line = c.LineHeight();
    ASSERT_GT(line, 15);
    RECT single =
        c.Measure(L"Install", RECT{7, 9, 500, 300}, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The alignment flags do not move a measured rectangle: left and top stay at 7 and 9, and only
    // right and bottom follow the text.
    EXPECT_EQ(single.left, 7);
    EXPECT_EQ(single.top, 9);
    EXPECT_EQ(single.bottom, 9 + line);
    EXPECT_GT(single.right - single.left, 40);
    EXPECT_LT(single.right - single.left, 90);
    // Without DT_SINGLELINE a newline starts a new line even when no word breaking is asked for.
    RECT two = c.Measure(L"one\ntwo", RECT{0, 0, 500, 0}, 0);
    EXPECT_EQ(two.bottom, 2 * line);
    // A width of 60 has room for one of these words but not for two, so four words take four
    // lines.
    RECT wrapped = c.Measure(L"word word word word", RECT{0, 0, 60, 0}, DT_WORDBREAK);
    EXPECT_EQ(wrapped.bottom, 4 * line);
    EXPECT_LE(wrapped.right, 60);
    // Nothing is drawn while measuring.
    EXPECT_TRUE(c.InkIn().Empty());
}

TEST(DrawTextTest, EditControlBreaksLongWordsAndLeavesOutAPartialLastLine) {
    Canvas c(300, 200);
    int line = c.LineHeight();
    RECT plain = c.Measure(L"Supercalifragilistic", RECT{0, 0, 60, 0}, DT_WORDBREAK);
    EXPECT_EQ(plain.bottom, line);  // a word wider than the line stays whole
    RECT edit =
        c.Measure(L"Supercalifragilistic", RECT{0, 0, 60, 0}, DT_WORDBREAK | DT_EDITCONTROL);
    // DT_EDITCONTROL lets the same word break between letters, so it takes more lines and stays
    // within the width.
    EXPECT_GT(edit.bottom, line);
    EXPECT_LE(edit.right, 60);
    // The box is one and a half lines high. The second line would show its upper half if it were
    // merely clipped, so the rows from the second line down must be blank.
    c.Draw(L"one two three four five six", RECT{0, 0, 60, line + line / 2},
           DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_TRUE(c.InkIn(line, 200).Empty());
}

TEST(DrawTextTest, CjkTextWrapsBetweenCharactersAndUsesTheCjkFace) {
    Canvas c(300, 200, L"\u5fae\u8f6f\u96c5\u9ed1", 14);
    // Twelve ideographs of about 14 pixels each need some 168 pixels and contain no space, so
    // fitting them into 80 requires breaks between characters.
    RECT extent =
        c.Measure(L"\u5b89\u88c5\u7a0b\u5e8f\u6b63\u5728\u4e0b\u8f7d\u5b89\u88c5\u6587\u4ef6",
                  RECT{0, 0, 80, 0}, DT_WORDBREAK);
    EXPECT_GE(extent.bottom / c.LineHeight(), 2);
    EXPECT_LE(extent.right, 80);
    c.Draw(L"\u5b89\u88c5", RECT{0, 0, 300, 200}, 0);
    EXPECT_FALSE(c.InkIn().Empty());
}

TEST(DrawTextTest, AmpersandsArePrefixesUnlessNoPrefixIsGiven) {
    Canvas c(10, 10);
    // A doubled ampersand is drawn as one, while a single one is dropped and marks the next
    // letter. Hence "A&&B" is as wide as a literal "A&B", and "A&B" with prefixes as wide as "AB".
    RECT one = c.Measure(L"A&&B", RECT{0, 0, 500, 0}, DT_SINGLELINE);
    RECT same = c.Measure(L"A&B", RECT{0, 0, 500, 0}, DT_SINGLELINE | DT_NOPREFIX);
    RECT hidden = c.Measure(L"A&B", RECT{0, 0, 500, 0}, DT_SINGLELINE);
    RECT plain = c.Measure(L"AB", RECT{0, 0, 500, 0}, DT_SINGLELINE);
    EXPECT_EQ(one.right, same.right);
    EXPECT_EQ(hidden.right, plain.right);
}

TEST(DrawTextTest, MulDivRoundsHalfAwayFromZero) {
    // 14 * 120 / 96 is 17.5 and gives 18; -3 / 2 is -1.5 and gives -2, away from zero. A zero
    // divisor gives -1.
    struct Case {
        int a, b, c, expected;
    } cases[] = {{14, 96, 96, 14}, {14, 120, 96, 18}, {22, 96, 72, 29}, {-3, 1, 2, -2},
                 {3, 1, 2, 2},     {5, 3, 0, -1},     {7, -1, 2, -4},   {480, 120, 96, 600}};
    for (const auto& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << "*" << k.b << "/" << k.c;
}

}  // namespace
