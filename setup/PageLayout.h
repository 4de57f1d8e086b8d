// The controls of the setup window: kind, rectangle, command id, text entry, font,
// images and colours of each, laid out for the design size and the selected
// language's widths, and which of them each page shows. The dialog builds its
// controls from this table.
#pragma once

#include "platform/win32.h"
#include "skin/CheckButtonCtrlEx.h"

#include <string>
#include <vector>

enum class ControlKind { ColorButton, BitmapButton, Static, Check, Link, Edit };
enum class FontUnit { None, Points, Pixels };

struct ControlLayout {
    std::string name;
    ControlKind kind;
    RECT rect;
    int id = 0;        // command id, 0 for none
    int textKey = -1;  // string table entry, -1 for none
    int nameKey = -1;  // entry naming a button drawn as a picture, for screen readers
    int fontSize = 0;
    FontUnit fontUnit = FontUnit::None;
    bool useBitmap = false;
    int images[3] = {0, 0, 0};         // normal, hover, pressed
    int checkedImages[3] = {0, 0, 0};  // check boxes: while checked
    int textColourCount = 0;           // 1: one colour; 4: normal, hover, pressed, disabled
    COLORREF textColours[4] = {0, 0, 0, 0};
    UINT format = 0;  // DrawText format, 0 for the control's own
    CtrlPlacement imagePlacement{0, 0, 0, 0};
    CtrlPlacement textPlacement{0, 0, 0, 0};
    bool optionsPanel = false;  // hidden until the options panel opens
    bool hidden = false;        // created hidden
    bool checked = false;       // check boxes: state at creation (before install options)
    bool routed = false;        // takes mouse input (buttons, check boxes, links)
};

// Colours of the window that do not come from the product configuration.
namespace page_colours {
constexpr COLORREF kOptionsPanel = RGB(252, 254, 255);
constexpr COLORREF kBottomBand = RGB(247, 251, 253);
constexpr COLORREF kInstallPercent = RGB(255, 255, 255);
constexpr COLORREF kCheckText = RGB(119, 119, 119);
constexpr COLORREF kFinishButtonText = RGB(0, 83, 191);
constexpr COLORREF kFinishButtonHover = RGB(223, 0, 147);
constexpr COLORREF kFinishButtonDisabled = RGB(215, 215, 215);
}  // namespace page_colours

struct PageVisibility {
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

class PageLayout {
public:
    static constexpr int kBottomBandHeight = 67;
    static constexpr int kFinishButtonWidening = 100;

    // The layout for the design size w by h with the selected language's widths; the
    // 64-bit product has its own logo images.
    static PageLayout Build(int w, int h, bool x64Product);

    const std::vector<ControlLayout>& Controls() const { return controls; }
    const ControlLayout* Find(const std::string& name) const;

    // What SetPage(page) shows and hides; `downloadFinished` hides the close button
    // on page 1.
    static PageVisibility ForPage(int page, bool downloadFinished, bool productCanStart);
    // Window height with the options panel open or closed.
    static int WindowHeight(int h, bool optionsOpen);
    // The finish page's text button: the install button widened on each side.
    static RECT FinishButtonRect(const RECT& installRect);
    // A control font in the dialog's face: height -MulDiv(size, dpiY, 72) for points,
    // -MulDiv(size, dpiY, 96) for pixels.
    static HFONT CreatePageFont(HDC dc, int size, FontUnit unit, bool underline = false,
                                const wchar_t* face = nullptr);
    static const wchar_t* DialogFace();

private:
    std::vector<ControlLayout> controls;
};
