/*
 * Builds the table from which the dialog makes its controls, decides which of them a page shows
 * and creates their fonts. Rectangles above h belong to the pages; those below h belong to the
 * options panel and come into view when the window grows to the open WindowHeight. Widths that
 * depend on text are read from the language table during Build, so the language has to be selected
 * first and the layout built again after a change. ForPage refers to controls by name, so renaming
 * one in Build means renaming it there too.
 */
#include "setup/PageLayout.h"

#include "app/ProductConfig.h"
#include "lang/Language.h"
#include "skin/SkinBitmap.h"

namespace {

ControlLayout Make(const char* name, ControlKind kind, RECT rect, int id) {
    ControlLayout c;
    c.name = name;
    c.kind = kind;
    c.rect = rect;
    c.id = id;
    // Derived from the kind so that no caller has to set it; static pictures and the edit box stay
    // unrouted.
    c.routed = kind == ControlKind::ColorButton || kind == ControlKind::BitmapButton ||
               kind == ControlKind::Check || kind == ControlKind::Link;
    return c;
}

// Pictures without hover and pressed looks pass 0 for those two.
void Images(ControlLayout& c, int normal, int hover, int pressed) {
    c.useBitmap = true;
    c.images[0] = normal;
    c.images[1] = hover;
    c.images[2] = pressed;
}

void Colours(ControlLayout& c, COLORREF colour) {
    c.textColourCount = 1;
    c.textColours[0] = colour;
}

// The check boxes of the options panel share images, placements and colour.
ControlLayout OptionCheck(const char* name, RECT rect, int id, int textKey, bool checked) {
    ControlLayout c = Make(name, ControlKind::Check, rect, id);
    c.textKey = textKey;
    c.fontSize = 14;
    c.fontUnit = FontUnit::Pixels;
    c.useBitmap = true;
    c.images[0] = skin::kCheckNormal;
    c.images[1] = skin::kCheckHover;
    // The pressed picture already shows the state the click leads to: the checked box here, the
    // empty one in `checkedImages`.
    c.images[2] = skin::kCheckedNormal;
    c.checkedImages[0] = skin::kCheckedNormal;
    c.checkedImages[1] = skin::kCheckedHover;
    c.checkedImages[2] = skin::kCheckNormal;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The 14-pixel box is centred vertically, so a row 20 high puts it at 3. The text starts at
    // 20, leaving a gap of 6, and ends 5 pixels before the right edge.
    c.imagePlacement = {0, (height - 14) / 2, 14, 14};
    c.textPlacement = {20, 0, width - 25, height};
    c.format = DT_SINGLELINE | DT_VCENTER;
    Colours(c, page_colours::kCheckText);
    // Both flags are needed: `hidden` keeps the control out of sight at creation, and
    // `optionsPanel` marks it as belonging to the panel, since ForPage names no panel control.
    c.optionsPanel = c.hidden = true;
    c.checked = checked;
    return c;
}

ControlLayout OptionLink(const char* name, RECT rect, int id, int textKey) {
    ControlLayout c = Make(name, ControlKind::Link, rect, id);
    c.textKey = textKey;
    c.fontSize = 14;
    c.fontUnit = FontUnit::Pixels;
    c.format = DT_SINGLELINE | DT_VCENTER;
    c.optionsPanel = c.hidden = true;
    return c;
}

}  // namespace

const wchar_t* PageLayout::DialogFace() { return L"\u5fae\u8f6f\u96c5\u9ed1"; }

PageLayout PageLayout::Build(int w, int h, bool x64Product) {
    PageLayout layout;
    auto& list = layout.controls;
    // Without a product configuration these stay 0, which is black. Of the twelve button colours
    // only the first four are used here, as the install button's text in its four states.
    COLORREF button[12] = {};
    COLORREF text[4] = {};
    if (auto config = GetProductConfig()) {
        config->GetButtonColors(button);
        config->GetTextColors(text);
    }

    // The button is centred on the page at the language's width: with w 622 and a width of 150 it
    // runs from 236 to 386.
    int installWidth = GetLanguageWidth(4);
    ControlLayout install =
        Make("installButton", ControlKind::ColorButton,
             {(w - installWidth) / 2, h - 51, (w + installWidth) / 2, h - 11}, 1614);
    install.textKey = 0;
    install.fontSize = 20;
    install.fontUnit = FontUnit::Points;
    install.textColourCount = 4;
    for (int i = 0; i < 4; ++i) install.textColours[i] = button[i];
    list.push_back(install);

    // Fixed numbers, equal to what PageGeometry::Make computes for 622 by 405: 311 pixels square
    // from (156, 24). They do not follow w and h, so a new design size has to be entered here as
    // well.
    ControlLayout emblem = Make("emblemImage", ControlKind::Static, {156, 24, 467, 335}, 0);
    Images(emblem, skin::kEmblem, 0, 0);
    list.push_back(emblem);

    ControlLayout countdown =
        Make("countdownLine", ControlKind::Static, {3, h - 94, w - 3, h - 57}, 0);
    countdown.fontSize = 14;
    countdown.fontUnit = FontUnit::Pixels;
    Colours(countdown, text[2]);
    countdown.format = DT_WORDBREAK | DT_BOTTOM | DT_CENTER;
    list.push_back(countdown);

    ControlLayout close =
        Make("closeButton", ControlKind::BitmapButton, {w - 22, 0, w - 5, 21}, 1612);
    Images(close, skin::kCloseNormal, skin::kCloseHover, skin::kClosePressed);
    close.nameKey = 12;
    list.push_back(close);

    ControlLayout minimize =
        Make("minimizeButton", ControlKind::BitmapButton, {w - 42, 0, w - 25, 21}, 1613);
    Images(minimize, skin::kMinimizeNormal, skin::kMinimizeHover, skin::kMinimizePressed);
    minimize.nameKey = 13;
    list.push_back(minimize);

    ControlLayout logo = Make("logo", ControlKind::Static, {0, 0, 206, 45}, 0);
    Images(logo, x64Product ? skin::kLogo64 : skin::kLogo, 0, 0);
    list.push_back(logo);

    // Shares the plain logo's rectangle, so at most one of the two may be visible; it starts
    // hidden, and ForPage swaps them for page 2.
    ControlLayout logoOnColour = Make("logoOnColour", ControlKind::Static, {0, 0, 206, 45}, 0);
    Images(logoOnColour, x64Product ? skin::kLogoOnColour64 : skin::kLogoOnColour, 0, 0);
    logoOnColour.hidden = true;
    list.push_back(logoOnColour);

    ControlLayout caption = Make("captionLine", ControlKind::Static, {13, 39, 413, 59}, 0);
    caption.fontSize = 12;
    caption.fontUnit = FontUnit::Pixels;
    Colours(caption, text[1]);
    caption.format = DT_SINGLELINE | DT_VCENTER;
    caption.hidden = true;
    list.push_back(caption);

    ControlLayout custom =
        Make("customToggle", ControlKind::Check, {w - 148, h - 46, w - 13, h - 20}, 1615);
    custom.textKey = 1;
    custom.fontSize = 14;
    custom.fontUnit = FontUnit::Pixels;
    custom.useBitmap = true;
    custom.images[0] = skin::kArrowClosedNormal;
    custom.images[1] = custom.images[2] = skin::kArrowClosedHover;
    custom.checkedImages[0] = skin::kArrowOpenNormal;
    custom.checkedImages[1] = custom.checkedImages[2] = skin::kArrowOpenHover;
    int customWidth = custom.rect.right - custom.rect.left;
    int customHeight = custom.rect.bottom - custom.rect.top;
    // The arrow sits at the right edge and the right-aligned text ends 2 pixels before it: in a
    // width of 135 the text takes 0 to 119 and the arrow starts at 121.
    custom.imagePlacement = {customWidth - 14, 9, 14, 8};
    custom.textPlacement = {0, 0, customWidth - 16, customHeight};
    custom.format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    custom.textColourCount = 4;
    custom.textColours[0] = RGB(163, 192, 206);
    custom.textColours[1] = custom.textColours[2] = RGB(120, 163, 227);
    custom.textColours[3] = RGB(194, 203, 204);
    list.push_back(custom);

    // The box is as wide as its translated text, and the link begins exactly at its right edge, so
    // the two read as one sentence. A width too small for the text would cut it at the link.
    RECT licence{44, h + 8, 44 + GetLanguageWidth(0), h + 28};
    list.push_back(OptionCheck("licenseCheck", licence, 1616, 2, true));
    list.push_back(OptionLink(
        "licenseLink",
        {licence.right, licence.top, licence.right + GetLanguageWidth(1), licence.bottom}, 1617,
        3));

    ControlLayout path = Make("pathEdit", ControlKind::Edit, {44, h + 43, 549, h + 69}, 0);
    path.fontSize = 14;
    path.fontUnit = FontUnit::Pixels;
    path.optionsPanel = path.hidden = true;
    list.push_back(path);

    // Starts at 549, where the path field ends, and has the same top and bottom; move or resize
    // the two together.
    ControlLayout browse =
        Make("browseButton", ControlKind::BitmapButton, {549, h + 43, 578, h + 69}, 1619);
    Images(browse, skin::kFolderNormal, skin::kFolderHover, skin::kFolderPressed);
    browse.nameKey = 6;
    browse.optionsPanel = browse.hidden = true;
    list.push_back(browse);

    list.push_back(
        OptionCheck("desktopShortcutCheck", {44, h + 79, w / 2 + 100, h + 99}, 1620, 4, true));
    list.push_back(
        OptionCheck("startAfterCheck", {44, h + 109, w / 2 + 100, h + 129}, 1631, 55, true));
    // Laid out like the licence row, with the link following the box. This lowest row ends at h +
    // 159, within the 175 pixels the open panel adds.
    RECT join{44, h + 139, 44 + GetLanguageWidth(2), h + 159};
    list.push_back(OptionCheck("joinCheck", join, 1622, 7, true));
    list.push_back(OptionLink(
        "programLink", {join.right, h + 139, join.right + GetLanguageWidth(3), h + 159}, 1623, 8));
    return layout;
}

// Returns the first control of exactly that name, or null. The pointer refers into this layout's
// own list and is valid only as long as the layout lives.
const ControlLayout* PageLayout::Find(const std::string& name) const {
    for (const ControlLayout& c : controls)
        if (c.name == name) return &c;
    return nullptr;
}

// Gives changes rather than a full state: a control in neither list is left undecided, such as
// countdownLine on page 0. An unknown page gives two empty lists.
PageVisibility PageLayout::ForPage(int page, bool downloadFinished, bool productCanStart) {
    PageVisibility v;
    switch (page) {
        case 0:
            v.shown = {"closeButton", "minimizeButton", "captionLine", "installButton",
                       "logo",        "emblemImage",    "customToggle"};
            v.hidden = {"logoOnColour"};
            break;
        case 1:
            (downloadFinished ? v.hidden : v.shown).push_back("closeButton");
            v.hidden.insert(v.hidden.end(),
                            {"minimizeButton", "captionLine", "installButton", "logo",
                             "logoOnColour", "emblemImage", "countdownLine"});
            break;
        case 2:
            v.shown = {"closeButton", "minimizeButton", "logoOnColour"};
            // When the product cannot start, the button is not added to `hidden` either; it is
            // page 1 that lists it as hidden.
            if (productCanStart) v.shown.push_back("installButton");
            v.hidden = {"logo", "emblemImage"};
            break;
        case 3:
            v.shown = {"closeButton", "logo", "emblemImage", "installButton"};
            v.hidden = {"logoOnColour"};
            break;
        default:
            break;
    }
    return v;
}

// The 175 is also PageGeometry::kOptionsHeight, and the two must stay equal. A height of 405
// becomes 580 when open.
int PageLayout::WindowHeight(int h, bool optionsOpen) { return optionsOpen ? h + 175 : h; }

RECT PageLayout::FinishButtonRect(const RECT& installRect) {
    return {installRect.left - kFinishButtonWidening, installRect.top,
            installRect.right + kFinishButtonWidening, installRect.bottom};
}

// The caller owns the font and must release it with DeleteObject once it is no longer selected
// into a device context. Any unit other than points is taken as pixels at 96 dpi.
HFONT PageLayout::CreatePageFont(HDC dc, int size, FontUnit unit, bool underline,
                                 const wchar_t* face) {
    // Without a device context, or when the query gives nothing usable, the size is computed for
    // 96 dpi.
    int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpiY <= 0) dpiY = 96;
    // A negative height asks Windows for the character height without internal leading. At 96 dpi
    // 20 points give -27; 14 pixels give -14, and -21 at 144 dpi.
    int height = -MulDiv(size, dpiY, unit == FontUnit::Points ? 72 : 96);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, underline ? 1 : 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       face ? face : DialogFace());
}
