/*
 * Builds the control layout of a 622 by 405 setup window and compares it with fixed pixel places,
 * ids, text keys and image numbers. A language is selected first, because the widths of the
 * buttons, check boxes and links depend on it when Build runs; controls are then looked up by
 * name. The same names come back in the lists of shown and hidden controls for a page, which are
 * tested without a language or a layout.
 */
#include "lang/Language.h"
#include "setup/PageLayout.h"
#include "tests/lang/LanguageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using PageLayoutTest = LanguageFixture;

// Expected horizontal edges for one language, in window pixels. The sums are written as left edge
// plus widths, so a wider check box visibly moves the link behind it.
struct WidthCase {
    unsigned languageId;
    int installLeft, installRight;
    int licenceRight, linkRight;  // the link starts at the check box's right edge
    int joinRight, programRight;
};

TEST_F(PageLayoutTest, ButtonWidthsFollowTheLanguage) {
    const WidthCase cases[] = {
        {0x0409, 191, 431, 44 + 75, 44 + 75 + 165, 44 + 55, 44 + 55 + 320},      // English
        {0x0407, 221, 401, 44 + 105, 44 + 105 + 190, 44 + 105, 44 + 105 + 450},  // German
    };
    for (const WidthCase& c : cases) {
        // Must come before Build, which lays the controls out for the language selected at that
        // moment; each case therefore builds its own layout.
        SelectLanguage(L"Clipvane", c.languageId);
        PageLayout layout = PageLayout::Build(622, 405, false);
        const ControlLayout* install = layout.Find("installButton");
        ASSERT_NE(install, nullptr);
        // The button stays centred on x = 311, half of 622, whatever its width: 191 to 431 is 240
        // wide in English, 221 to 401 is 180 wide in German.
        EXPECT_EQ(install->rect.left, c.installLeft) << c.languageId;
        EXPECT_EQ(install->rect.right, c.installRight) << c.languageId;
        EXPECT_EQ(install->rect.top, 354);
        EXPECT_EQ(install->rect.bottom, 394);
        EXPECT_EQ(install->id, 1614);
        EXPECT_EQ(install->fontSize, 20);
        EXPECT_EQ(install->fontUnit, FontUnit::Points);
        const ControlLayout* licence = layout.Find("licenseCheck");
        const ControlLayout* link = layout.Find("licenseLink");
        ASSERT_TRUE(licence && link);
        EXPECT_EQ(licence->rect.right, c.licenceRight);
        // The link has no fixed place of its own. In German the check box ends at 44 + 105 = 149,
        // so the link runs from there to 339.
        EXPECT_EQ(link->rect.left, c.licenceRight);
        EXPECT_EQ(link->rect.right, c.linkRight);
        // The options panel lies below the closed window's 405 lines, so this control can be seen
        // only when the window is opened to its full height.
        EXPECT_EQ(link->rect.top, 405 + 8);
        const ControlLayout* join = layout.Find("joinCheck");
        const ControlLayout* program = layout.Find("programLink");
        ASSERT_TRUE(join && program);
        EXPECT_EQ(join->rect.right, c.joinRight);
        EXPECT_EQ(program->rect.left, c.joinRight);
        EXPECT_EQ(program->rect.right, c.programRight);
        // The finish button is derived from the install button and so follows the language too:
        // 240 wide becomes 440 in English, 180 becomes 380 in German.
        RECT finish = PageLayout::FinishButtonRect(install->rect);
        EXPECT_EQ(finish.right - finish.left, install->rect.right - install->rect.left + 200);
    }
}

TEST_F(PageLayoutTest, ControlsCarryTheirIdsTextsAndImages) {
    SelectLanguage(L"Clipvane", 0x0409);
    PageLayout layout = PageLayout::Build(622, 405, true);
    struct IdCase {
        const char* name;
        int id;
        int textKey;
        bool routed;
        bool optionsPanel;
    };
    // A text key of -1 goes with controls that have no text, such as the close button. The rows
    // with id 0 are the ones that are not routed.
    const IdCase cases[] = {
        {"installButton", 1614, 0, true, false},   {"closeButton", 1612, -1, true, false},
        {"minimizeButton", 1613, -1, true, false}, {"customToggle", 1615, 1, true, false},
        {"licenseCheck", 1616, 2, true, true},     {"licenseLink", 1617, 3, true, true},
        {"browseButton", 1619, -1, true, true},    {"desktopShortcutCheck", 1620, 4, true, true},
        {"joinCheck", 1622, 7, true, true},        {"programLink", 1623, 8, true, true},
        {"startAfterCheck", 1631, 55, true, true}, {"pathEdit", 0, -1, false, true},
        {"emblemImage", 0, -1, false, false},      {"countdownLine", 0, -1, false, false},
    };
    for (const IdCase& c : cases) {
        const ControlLayout* control = layout.Find(c.name);
        // Stops the test on a missing name, since the lines below read through the pointer.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->id, c.id) << c.name;
        EXPECT_EQ(control->textKey, c.textKey) << c.name;
        EXPECT_EQ(control->routed, c.routed) << c.name;
        EXPECT_EQ(control->optionsPanel, c.optionsPanel) << c.name;
    }
    EXPECT_EQ(layout.Find("logo")->images[0], 187);  // the 64-bit product's logo
    EXPECT_EQ(layout.Find("logoOnColour")->images[0], 188);
    // Both logos are in the layout at once; this one starts hidden and the page decides which is
    // seen.
    EXPECT_TRUE(layout.Find("logoOnColour")->hidden);
    const ControlLayout* close = layout.Find("closeButton");
    EXPECT_EQ(close->images[0], 140);
    EXPECT_EQ(close->images[1], 143);
    EXPECT_EQ(close->images[2], 142);
    EXPECT_EQ(close->rect.left, 600);
    const ControlLayout* custom = layout.Find("customToggle");
    // The picture starts at 121 within the control and the text is 119 wide, so the text is kept
    // clear of the picture at the right end.
    EXPECT_EQ(custom->imagePlacement.x, 135 - 14);
    EXPECT_EQ(custom->textPlacement.width, 135 - 16);
    EXPECT_EQ(custom->checkedImages[0], 167);
    const ControlLayout* install = layout.Find("installButton");
    ASSERT_EQ(install->textColourCount, 4);
    EXPECT_EQ(install->textColours[0], RGB(241, 143, 4));
    // Opening the panel adds 175 lines to the window: 405 + 175 = 580.
    EXPECT_EQ(PageLayout::WindowHeight(405, true), 580);
    EXPECT_EQ(PageLayout::WindowHeight(405, false), 405);
}

// The elements are strings, so the comparison with the name is by content and not by pointer.
bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(PageVisibilityTest, PagesShowTheirControls) {
    PageVisibility welcome = PageLayout::ForPage(0, false, false);
    EXPECT_TRUE(Has(welcome.shown, "customToggle"));
    EXPECT_TRUE(Has(welcome.hidden, "logoOnColour"));
    PageVisibility downloading = PageLayout::ForPage(1, false, false);
    EXPECT_TRUE(Has(downloading.shown, "closeButton"));
    EXPECT_TRUE(Has(downloading.hidden, "installButton"));
    // On page 1 the second argument alone decides about the close button: shown when false, hidden
    // when true.
    PageVisibility installing = PageLayout::ForPage(1, true, false);
    EXPECT_TRUE(Has(installing.hidden, "closeButton"));
    // On page 2 the third argument decides whether the install button is shown. This line checks
    // only that it is absent from the shown list, not that it is in the hidden one.
    EXPECT_FALSE(Has(PageLayout::ForPage(2, true, false).shown, "installButton"));
    EXPECT_TRUE(Has(PageLayout::ForPage(2, true, true).shown, "installButton"));
    EXPECT_TRUE(Has(PageLayout::ForPage(3, false, false).shown, "emblemImage"));
}

}  // namespace
