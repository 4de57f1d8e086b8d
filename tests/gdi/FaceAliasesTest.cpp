// The Windows face names resolve, through the stand-in's own fontconfig rules, to the
// installed fonts chosen for them: per script, the font that draws a sample letter.
#include "platform/gdi/FaceAliases.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::gdi::FaceAliases;

struct FaceCase {
    const char* face;
    char32_t sample;
    const char* family;
};

const FaceCase kFaces[] = {
    {"\u5fae\u8f6f\u96c5\u9ed1", U'A', "Noto Sans"},                 // the dialog face, Latin
    {"\u5fae\u8f6f\u96c5\u9ed1", U'\u00e4', "Noto Sans"},            // Latin with diacritics
    {"\u5fae\u8f6f\u96c5\u9ed1", U'\u0416', "Noto Sans"},            // Cyrillic
    {"\u5fae\u8f6f\u96c5\u9ed1", U'\u5b89', "WenQuanYi Micro Hei"},  // ideographs
    {"\u5fae\u8f6f\u96c5\u9ed1", U'\u30af', "WenQuanYi Micro Hei"},  // kana
    {"Microsoft YaHei", U'A', "Noto Sans"},
    {"ArialMT", U'A', "Liberation Sans"},
    {"ArialMT", U'\u30af', "WenQuanYi Micro Hei"},  // what the face lacks
    {"MS Shell Dlg", U'A', "DejaVu Sans"},
};

TEST(FaceAliasesTest, EveryFaceResolvesToItsChosenFontPerScript) {
    ASSERT_NE(FaceAliases::Config(), nullptr);
    for (const FaceCase& c : kFaces) {
        EXPECT_EQ(FaceAliases::Resolve(c.face, c.sample), c.family)
            << c.face << " for U+" << std::hex << static_cast<unsigned>(c.sample);
    }
}

TEST(FaceAliasesTest, FontsCreatedWithTheDialogFaceMeasureWithTheChosenFont) {
    // A run of "n" in the dialog face at 100 px is as wide as Noto Sans draws it
    // (advance 0.618 em; DejaVu Sans 0.634, WenQuanYi Micro Hei 0.589), not as the fonts it would
    // fall back to.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                             L"\u5fae\u8f6f\u96c5\u9ed1");
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"nnnnnnnnnn", 10, &size));
    EXPECT_NEAR(size.cx, 620, 4);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
