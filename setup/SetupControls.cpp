/*
 * Turns the page layout into skinned controls and one native edit field, then switches them
 * between pages. BuildControls comes first: it creates, styles and registers the controls by name,
 * puts them in the state of page 0 and then makes their windows. SetPage and ShowOptions later
 * look controls up by name and change visibility, texts and the install button's look. Fonts and
 * bitmaps are cached here, shared between controls and freed in the destructor.
 */
#include "setup/SetupControls.h"

#include "app/ProductConfig.h"
#include "lang/Language.h"
#include "skin/FocusMark.h"
#include "skin/HyLinkCtrlEx.h"
#include "skin/SkinMessageBox.h"
#include "skin/SkinBitmap.h"

#include <vector>

namespace {

// The controls in reading order: the order of Tab.
const char* const kTabOrder[] = {"installButton",        "customToggle",    "licenseCheck",
                                 "licenseLink",          "pathEdit",        "browseButton",
                                 "desktopShortcutCheck", "startAfterCheck", "joinCheck",
                                 "programLink",          "minimizeButton",  "closeButton"};

// Entries of the install button's text on the pages that change it.
constexpr int kInstallEntry = 0;
constexpr int kTryAgainEntry = 14;
constexpr int kStartProductEntry = 9;

}  // namespace

// The caches hold one entry per key, so a handle used by several controls is deleted once.
SetupControls::~SetupControls() {
    for (auto& font : fonts) DeleteObject(font.second);
    for (auto& image : images) DeleteObject(image.second);
    if (fontDc) DeleteDC(fontDc);
}

void SetupControls::BuildControls(HWND hwnd, const PageLayout& layout,
                                  const std::wstring& installPath, int installOptions) {
    // Style asks Font for fonts, and Font creates them on this device context, so it has to exist
    // before the loop.
    fontDc = CreateCompatibleDC(nullptr);
    for (const ControlLayout& c : layout.Controls()) {
        // The edit field is no skinned control: CreateWindows makes it later, at its place in the
        // Tab order, and it gets no entry in `byName`.
        if (c.kind == ControlKind::Edit) continue;
        CommonCtrl* control = Create(hwnd, c);
        Style(control, c);
        byName[c.name] = control;
        if (c.optionsPanel) panelNames.push_back(c.name);
    }
    // This comes after Style, which set the layout's own tick, so the saved options win. A value
    // of 2 ticks just the join box, 3 ticks both.
    if (auto* desktop = Check("desktopShortcutCheck")) desktop->SetChecked(installOptions & 1);
    if (auto* join = Check("joinCheck")) join->SetChecked((installOptions & 2) ? 1 : 0);
    // The casts rely on the layout giving these names the matching kind of control. A name the
    // layout lacks stays null, and later uses test for that.
    installButton = static_cast<ButtonColorCtrlEx*>(Find("installButton"));
    countdownLine = static_cast<StaticCtrl*>(Find("countdownLine"));
    captionLine = static_cast<StaticCtrl*>(Find("captionLine"));
    closeButton = static_cast<ButtonCtrlEx*>(Find("closeButton"));
    if (closeButton) SkinMessageBox::SetCloseName(closeButton->WindowName());
    minimizeButton = static_cast<ButtonCtrlEx*>(Find("minimizeButton"));
    if (installButton) {
        // The original rectangle has to be kept before ApplyInstallLook runs, as that writes
        // `installRect` back to the button; the finish look derives its wider rectangle from it
        // too.
        installRect = installButton->GetRect()->rect;
        installButton->SetDefault(true);
    }
    ApplyInstallLook();
    // The path field does not exist yet, so ShowOptions inside this call skips it; CreatePathEdit
    // hides the field itself.
    SetPage(0, false, false);
    lists.FinishBuild();
    CreateWindows(hwnd, layout, installPath);
}

void SetupControls::CreateWindows(HWND hwnd, const PageLayout& layout,
                                  const std::wstring& installPath) {
    // The native field is made within the same walk as the skinned controls' windows, because its
    // place among the sibling windows decides when Tab reaches it.
    for (const char* name : kTabOrder) {
        const ControlLayout* c = layout.Find(name);
        if (c && c->kind == ControlKind::Edit) {
            CreatePathEdit(hwnd, *c, installPath);
        } else {
            lists.CreateWindowFor(hwnd, Find(name));
        }
    }
    lists.CreateRemainingWindows(hwnd);
}

void SetupControls::SetFocusCues(bool shown) {
    focusCues = shown;
    lists.SetFocusCues(shown);
}

void SetupControls::DrawPathFocusMark(HDC dc) {
    if (!pathFocused || !focusCues || pathEdit == nullptr || !IsWindowVisible(pathEdit)) return;
    RECT area = pathRect;
    // A field from 100 to 200 gets a mark from 98 to 202. The mark has to lie outside the field,
    // whose own window covers the area inside.
    InflateRect(&area, 2, 2);
    DrawFocusMark(dc, area, page_colours::kCheckText);
}

CommonCtrl* SetupControls::Create(HWND hwnd, const ControlLayout& c) {
    const RECT& r = c.rect;
    switch (c.kind) {
        case ControlKind::ColorButton:
            return lists.AddRouted(new ButtonColorCtrlEx(hwnd, r.left, r.top, r.right, r.bottom));
        case ControlKind::BitmapButton:
            return lists.AddRouted(new ButtonCtrlEx(hwnd, r.left, r.top, r.right, r.bottom));
        case ControlKind::Check:
            return lists.AddRouted(new CheckButtonCtrlEx(hwnd, r.left, r.top, r.right, r.bottom));
        case ControlKind::Link: {
            auto* link = lists.AddRouted(new HyLinkCtrlEx(hwnd, r.left, r.top, r.right, r.bottom));
            // The hover font differs from the one Style sets just by its underline, so the text
            // keeps its size under the mouse.
            link->SetHoverFont(Font(c.fontSize, c.fontUnit, true));
            return link;
        }
        case ControlKind::Static:
        case ControlKind::Edit:
            break;
    }
    // Static controls go to the painted list, the other kinds to the routed one. An edit does not
    // get here from BuildControls, which skips it.
    return lists.AddPainted(new StaticCtrl(hwnd, r.left, r.top, r.right, r.bottom));
}

void SetupControls::Style(CommonCtrl* control, const ControlLayout& c) {
    control->SetId(c.id ? c.id : -1);
    if (c.textKey >= 0) control->SetText(GetLangString(c.textKey));
    if (c.nameKey >= 0) control->SetWindowName(GetLangString(c.nameKey));
    if (c.fontSize) control->SetFont(Font(c.fontSize, c.fontUnit));
    if (c.format) control->SetTextFormat(c.format);
    // Four colours are taken one per state, and a single colour is spread over all four. Any other
    // count leaves the control's colours alone.
    if (c.textColourCount == 4) {
        control->SetStateColors(c.textColours[0], c.textColours[1], c.textColours[2],
                                c.textColours[3]);
    } else if (c.textColourCount == 1) {
        control->SetTextColor(c.textColours[0]);
        control->SetStateColors(c.textColours[0], c.textColours[0], c.textColours[0],
                                c.textColours[0]);
    }
    if (c.kind == ControlKind::Check) {
        auto* check = static_cast<CheckButtonCtrlEx*>(control);
        check->SetUseBitmap(c.useBitmap ? 1 : 0);
        // The layout carries three pictures per set, so the fourth state repeats the first.
        check->SetStateBitmaps(Image(c.images[0]), Image(c.images[1]), Image(c.images[2]),
                               Image(c.images[0]));
        check->SetCheckedBitmaps(Image(c.checkedImages[0]), Image(c.checkedImages[1]),
                                 Image(c.checkedImages[2]), Image(c.checkedImages[0]));
        check->SetImagePlacement(c.imagePlacement.x, c.imagePlacement.y, c.imagePlacement.width,
                                 c.imagePlacement.height);
        check->SetTextPlacement(c.textPlacement.x, c.textPlacement.y, c.textPlacement.width,
                                c.textPlacement.height);
        check->SetChecked(c.checked ? 1 : 0);
    } else if (c.useBitmap) {
        control->SetUseBitmap(1);
        control->SetStateBitmaps(Image(c.images[0]), Image(c.images[1]), Image(c.images[2]),
                                 Image(c.images[0]));
    }
    control->SetVisible(!c.hidden);
}

HFONT SetupControls::Font(int size, FontUnit unit, bool underline) {
    // The underline takes the lowest bit: a unit with value 1 gives 2 plain and 3 underlined, so
    // the two variants of one size have separate entries.
    auto key = std::make_pair(size, static_cast<int>(unit) * 2 + (underline ? 1 : 0));
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    HFONT font = PageLayout::CreatePageFont(fontDc, size, unit, underline);
    fonts[key] = font;
    return font;
}

HBITMAP SetupControls::Image(int id) {
    // Id 0 stands for no picture and is not cached. For other ids the result of the first load is
    // kept, whatever it was, and not loaded again.
    if (id == 0) return nullptr;
    auto found = images.find(id);
    if (found != images.end()) return found->second;
    HBITMAP image = LoadSkinBitmap(id);
    images[id] = image;
    return image;
}

void SetupControls::CreatePathEdit(HWND hwnd, const ControlLayout& c,
                                   const std::wstring& installPath) {
    const RECT& r = c.rect;
    pathRect = r;
    // The field is multi-line because a single-line edit ignores EM_SETRECT, which is used below.
    // The layout stores edges, so width and height are worked out as differences.
    pathEdit =
        CreateWindowExW(0, L"edit", installPath.c_str(),
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE, r.left,
                        r.top, r.right - r.left, r.bottom - r.top, hwnd, nullptr, nullptr, nullptr);
    // On failure `pathEdit` stays null: ReadPath then returns an empty text, and WritePath,
    // ShowOptions and the focus mark do nothing with the field.
    if (pathEdit == nullptr) return;
    SendMessageW(pathEdit, WM_SETFONT, reinterpret_cast<WPARAM>(Font(c.fontSize, c.fontUnit)),
                 TRUE);
    RECT client{};
    GetClientRect(pathEdit, &client);
    // Moves the text area 4 pixels right and 1 down, so the path does not touch the border.
    OffsetRect(&client, 4, 1);
    SendMessageW(pathEdit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&client));
    // Hidden with the rest of the options panel until it opens.
    EnableWindow(pathEdit, FALSE);
    ShowWindow(pathEdit, SW_HIDE);
}

CommonCtrl* SetupControls::Find(const std::string& name) const {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}

CheckButtonCtrlEx* SetupControls::Check(const std::string& name) const {
    // A missing name and a control that is no check box both give null. IsChecked and Flip then
    // answer false, which a caller cannot tell from an unticked box.
    return dynamic_cast<CheckButtonCtrlEx*>(Find(name));
}

bool SetupControls::IsChecked(const std::string& name) const {
    auto* check = Check(name);
    return check && check->IsChecked();
}

bool SetupControls::Flip(const std::string& name) {
    auto* check = Check(name);
    if (!check) return false;
    check->SetChecked(check->IsChecked() ? 0 : 1);
    return check->IsChecked() != 0;
}

void SetupControls::SetPage(int page, bool downloadFinished, bool productCanStart) {
    PageVisibility v = PageLayout::ForPage(page, downloadFinished, productCanStart);
    // Showing comes before hiding, so a name in both lists ends up hidden. Names without a control
    // are skipped.
    for (const auto& name : v.shown)
        if (auto* c = Find(name)) c->SetVisible(true);
    for (const auto& name : v.hidden)
        if (auto* c = Find(name)) c->SetVisible(false);
    switch (page) {
        case 0:
            ApplyInstallLook();
            if (installButton) installButton->SetText(GetLangString(kInstallEntry));
            // Runs after the visibility lists, so page 0 starts with a closed panel even if a list
            // showed one of its controls.
            ShowOptions(false);
            break;
        case 2:
            ApplyFinishLook();
            if (installButton) {
                installButton->SetText(GetLangString(kStartProductEntry));
                installButton->SetEnabled(productCanStart);
            }
            break;
        case 3:
            ApplyInstallLook();
            if (installButton) installButton->SetText(GetLangString(kTryAgainEntry));
            break;
        default:
            break;
    }
}

void SetupControls::ApplyInstallLook() {
    if (!installButton) return;
    // Without a product configuration the colours stay 0, which is black.
    COLORREF colours[12] = {};
    if (auto config = GetProductConfig()) config->GetButtonColors(colours);
    installButton->SetRect(&installRect);
    installButton->SetStateColors(colours[0], colours[1], colours[2], colours[3]);
    installButton->SetBorderColors(colours[4], colours[5], colours[6], colours[7]);
    installButton->SetFillColors(colours[8], colours[9], colours[10], colours[11]);
    installButton->SetBorderWidth(2);
    finishLook = false;
}

void SetupControls::ApplyFinishLook() {
    // Repeated calls stop here until ApplyInstallLook clears the flag, so the button keeps its
    // finish look while the page stays.
    if (finishLook) return;
    finishLook = true;
    if (closeButton)
        closeButton->SetStateBitmaps(Image(skin::kFinishCloseNormal), Image(skin::kCloseHover),
                                     Image(skin::kClosePressed), Image(skin::kFinishCloseNormal));
    if (minimizeButton)
        minimizeButton->SetStateBitmaps(
            Image(skin::kFinishMinimizeNormal), Image(skin::kFinishMinimizeHover),
            Image(skin::kFinishMinimizePressed), Image(skin::kFinishMinimizeNormal));
    if (!installButton) return;
    RECT wide = PageLayout::FinishButtonRect(installRect);
    installButton->SetRect(&wide);
    installButton->SetStateColors(page_colours::kFinishButtonText, page_colours::kFinishButtonHover,
                                  page_colours::kFinishButtonText,
                                  page_colours::kFinishButtonDisabled);
    installButton->SetBorderColors(0, 0, 0, 0);
    installButton->SetFillColors(0, 0, 0, 0);
    installButton->SetBorderWidth(0);
}

void SetupControls::ShowOptions(bool open) {
    for (const auto& name : panelNames)
        if (auto* c = Find(name)) c->SetVisible(open);
    // Closing the panel does not bring the countdown line back.
    if (open && countdownLine) countdownLine->SetVisible(false);
    if (pathEdit) {
        EnableWindow(pathEdit, open ? TRUE : FALSE);
        ShowWindow(pathEdit, open ? SW_SHOW : SW_HIDE);
    }
}

std::wstring SetupControls::ReadPath() const {
    if (pathEdit == nullptr) return L"";
    // GetWindowTextW counts the terminating null in the size it is given, so 521 places hold 520
    // characters and a longer path is cut. The returned length then drops the unused rest of the
    // buffer.
    std::vector<wchar_t> buffer(kMaxPathChars + 1, L'\0');
    int length = GetWindowTextW(pathEdit, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), length > 0 ? static_cast<size_t>(length) : 0);
}

void SetupControls::WritePath(const std::wstring& path) {
    if (pathEdit) SetWindowTextW(pathEdit, path.c_str());
}
