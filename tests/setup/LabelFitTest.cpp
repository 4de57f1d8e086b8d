// Every text of every page fits the rectangle it is drawn in, in all 16 languages:
// each text is measured with DT_CALCRECT in the font its control or painter creates,
// against the rectangle of the layout. Single-line texts must fit in width, wrapped
// ones in height (and no word may stick out).
#include "app/ProductConfig.h"
#include "app/SetupHeader.h"
#include "lang/Language.h"
#include "setup/PageLayout.h"
#include "tests/lang/LanguageFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kW = 622, kH = 405;

struct LanguageCase {
    unsigned id;
    const char* name;
    const char* locale;  // the system's, so the painters pick their text face as they would
};

const LanguageCase kLanguages[] = {
    {0x0409, "English", "en_US.UTF-8"},
    {0x0804, "Simplified Chinese", "zh_CN.UTF-8"},
    {0x0404, "Traditional Chinese", "zh_TW.UTF-8"},
    {0x0405, "Czech", "cs_CZ.UTF-8"},
    {0x0407, "German", "de_DE.UTF-8"},
    {0x0C0A, "Spanish", "es_ES.UTF-8"},
    {0x040C, "French", "fr_FR.UTF-8"},
    {0x040E, "Hungarian", "hu_HU.UTF-8"},
    {0x0410, "Italian", "it_IT.UTF-8"},
    {0x0411, "Japanese", "ja_JP.UTF-8"},
    {0x0413, "Dutch", "nl_NL.UTF-8"},
    {0x0414, "Norwegian", "nb_NO.UTF-8"},
    {0x0415, "Polish", "pl_PL.UTF-8"},
    {0x0416, "Portuguese", "pt_BR.UTF-8"},
    {0x0419, "Russian", "ru_RU.UTF-8"},
    {0x041D, "Swedish", "sv_SE.UTF-8"},
};

enum class Face { Control, Text, Title };  // the control's own, the painters' two

// Where a text comes from: a control of the layout with its own font and text
// rectangle, or a painter's text with one of the painter's fonts.
struct Label {
    const char* page;
    const char* control;  // layout name, or the painter's text
    int textKey;          // -1: `fixedText`
    const wchar_t* fixedText;
    Face face;
    RECT rect;  // painter texts only; controls take theirs from the layout
    UINT format;
};

constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER;
constexpr UINT kWrapped = DT_WORDBREAK | DT_VCENTER | DT_CENTER;

const Label kLabels[] = {
    {"welcome", "installButton", 0, nullptr, Face::Control, {}, 0},
    {"welcome", "customToggle", 1, nullptr, Face::Control, {}, 0},
    {"welcome", "countdownLine", 53, nullptr, Face::Control, {}, 0},
    {"welcome", "captionLine", -1, nullptr, Face::Control, {}, 0},
    {"options", "licenseCheck", 2, nullptr, Face::Control, {}, 0},
    {"options", "licenseLink", 3, nullptr, Face::Control, {}, 0},
    {"options", "desktopShortcutCheck", 4, nullptr, Face::Control, {}, 0},
    {"options", "startAfterCheck", 55, nullptr, Face::Control, {}, 0},
    {"options", "joinCheck", 7, nullptr, Face::Control, {}, 0},
    {"options", "programLink", 8, nullptr, Face::Control, {}, 0},
    {"download", "speed", -1, L"1023.99KB/s", Face::Text, {20, kH - 47, 120, kH - 27}, kLine},
    {"download",
     "percentage",
     -1,
     L"100%",
     Face::Text,
     {kW - 120, kH - 47, kW - 20, kH - 27},
     kLine},
    {"download",
     "downloading",
     54,
     nullptr,
     Face::Text,
     {kW / 2 - 150, kH - 47, kW / 2 + 150, kH - 27},
     kLine},
    {"download", "checking", 48, nullptr, Face::Text, {40, kH - 47, kW - 40, kH - 27}, kLine},
    {"download", "gathering", 49, nullptr, Face::Text, {40, kH - 47, kW - 40, kH - 27}, kLine},
    {"retry", "installButton", 14, nullptr, Face::Control, {}, 0},
    {"retry", "failureText", 45, nullptr, Face::Text, {30, 104, kW - 30, 184}, kWrapped},
    {"install",
     "percentage",
     -1,
     L"100%",
     Face::Title,
     {kW / 2 - 50, kH - 80, kW / 2 + 50, kH - 20},
     kLine | DT_CENTER},
    {"finish", "installButton", 9, nullptr, Face::Control, {}, 0},
};

// Labels that cannot fit with any font close to the dialog face: two ideographs are
// two ems (28 pixels) wide, the text rectangle of these check boxes 27. The last
// pixel column is the second ideograph's blank side bearing, so nothing visible is
// cut; the overflow is held to that one pixel.
struct KnownOverflow {
    unsigned language;
    const char* control;
    int pixels;
};
const KnownOverflow kKnownOverflows[] = {
    {0x0804, "licenseCheck", 1}, {0x0804, "joinCheck", 1},    {0x0404, "licenseCheck", 1},
    {0x0404, "joinCheck", 1},    {0x0411, "licenseCheck", 1}, {0x0411, "joinCheck", 1},
};

int AllowedOverflow(unsigned language, const std::string& control) {
    for (const KnownOverflow& k : kKnownOverflows)
        if (k.language == language && control == k.control) return k.pixels;
    return 0;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

class LabelFitTest : public LanguageFixture {
protected:
    void SetUp() override {
        LanguageFixture::SetUp();
        dc = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        LanguageFixture::TearDown();
    }

    std::wstring TextOf(const Label& label) {
        if (label.fixedText) return label.fixedText;
        if (label.textKey == 53) return ReplaceAll(GetLangText(53), L"XXX", L"30");
        if (label.textKey == 45)
            return ReplaceAll(GetLangText(45), L"www.clipvane.example",
                              Widen(GetProductConfig()->GetWebHost()));
        if (label.textKey >= 0) return GetLangText(label.textKey);
        SetupHeader header{};
        std::string version;
        std::wstring caption;
        EXPECT_TRUE(ReadVersionResource(header, version, caption));
        return caption;
    }

    // The rectangle a control draws its text in, and whether a border takes its edge.
    RECT TextRectOf(const Label& label, const ControlLayout& c) {
        RECT r = c.rect;
        if (c.kind == ControlKind::Check) {
            const CtrlPlacement& p = c.textPlacement;
            return {r.left + p.x, r.top + p.y, r.left + p.x + p.width, r.top + p.y + p.height};
        }
        if (std::string(label.page) == "finish") return PageLayout::FinishButtonRect(r);
        if (c.kind == ControlKind::ColorButton) InflateRect(&r, -2, -2);  // inside the border
        return r;
    }

    HFONT FontOf(const Label& label, const ControlLayout* c) {
        switch (label.face) {
            case Face::Control:
                return PageLayout::CreatePageFont(dc, c->fontSize, c->fontUnit);
            case Face::Text:
                return PageLayout::CreatePageFont(dc, 14, FontUnit::Pixels, false,
                                                  IsJapaneseSystem() ? nullptr : L"ArialMT");
            case Face::Title:
                return PageLayout::CreatePageFont(dc, 22, FontUnit::Points);
        }
        return nullptr;
    }

    // One failure message per label that does not fit, naming language, page,
    // control, text and sizes.
    void Check(const LanguageCase& language, const PageLayout& layout, const Label& label) {
        const ControlLayout* c = nullptr;
        RECT rect = label.rect;
        UINT format = label.format;
        if (label.face == Face::Control) {
            c = layout.Find(label.control);
            ASSERT_NE(c, nullptr) << label.control;
            rect = TextRectOf(label, *c);
            format = c->format ? c->format : (DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        const std::wstring text = TextOf(label);
        HFONT font = FontOf(label, c);
        HGDIOBJ previous = SelectObject(dc, font);
        RECT measured = rect;
        DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
        SelectObject(dc, previous);
        DeleteObject(font);

        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        const int textWidth = measured.right - measured.left;
        const int textHeight = measured.bottom - measured.top;
        const int allowed = AllowedOverflow(language.id, label.control);
        const bool wrapped = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        EXPECT_LE(textWidth, width + allowed)
            << language.name << ", " << label.page << " page, " << label.control << ": \""
            << Utf8(text) << "\" is " << textWidth << " px wide in " << width;
        if (wrapped) {
            EXPECT_LE(textHeight, height)
                << language.name << ", " << label.page << " page, " << label.control << ": \""
                << Utf8(text) << "\" is " << textHeight << " px high in " << height;
        }
    }

    HDC dc = nullptr;
};

TEST_F(LabelFitTest, EveryLabelOfEveryPageFitsItsRectangleInEveryLanguage) {
    for (const LanguageCase& language : kLanguages) {
        testsupport::ScopedEnv system{"LANG", language.locale};
        ResetLanguageForTesting();
        SelectLanguage(L"Clipvane", language.id);
        PageLayout layout = PageLayout::Build(kW, kH, false);
        for (const Label& label : kLabels) Check(language, layout, label);
    }
}

TEST_F(LabelFitTest, KnownOverflowsAreNoMoreThanTheirPixel) {
    // They are measured like every other label above; this names them, so a font or
    // translation that makes them fit shows up as an entry to remove.
    for (const KnownOverflow& k : kKnownOverflows) {
        ResetLanguageForTesting();
        SelectLanguage(L"Clipvane", k.language);
        PageLayout layout = PageLayout::Build(kW, kH, false);
        const ControlLayout* c = layout.Find(k.control);
        ASSERT_NE(c, nullptr);
        HFONT font = PageLayout::CreatePageFont(dc, c->fontSize, c->fontUnit);
        HGDIOBJ previous = SelectObject(dc, font);
        RECT measured{0, 0, 1000, 20};
        std::wstring text = GetLangText(c->textKey);
        DrawTextW(dc, text.c_str(), -1, &measured, c->format | DT_CALCRECT);
        SelectObject(dc, previous);
        DeleteObject(font);
        EXPECT_EQ(measured.right, c->textPlacement.width + k.pixels)
            << std::hex << k.language << " " << k.control;
    }
}

}  // namespace
