// Fonts and text layout: LOGFONTW faces map to installed fonts, DrawTextW lays text
// out with Pango, one line at a time, so alignment and line height follow GDI.
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/FaceAliases.h"

#include "platform/base/WidePath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace gdi {
namespace {

// One Pango context and layout per thread, reused for every call on that thread.
struct TextEngine {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    TextEngine() {
        FaceAliases::UseOnThisThread();
        // The default font map stays Pango's own and is not released here; the context is a new
        // reference that the destructor drops.
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context, options);
        // The context keeps its own copy of the options, so they can go at once.
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 96.0);
        layout = pango_layout_new(context);
    }
    ~TextEngine() {
        g_object_unref(layout);
        g_object_unref(context);
    }
};

// Built on a thread's first use and destroyed when that thread ends. Being per thread, the layout
// needs no lock, but it still carries the settings of the previous call, so each user must set
// everything it depends on.
TextEngine& Engine() {
    thread_local TextEngine engine;
    return engine;
}

// Face names are resolved by fontconfig, through the stand-in's face aliases; a
// dialog without a face gets the templates' one.
std::string MapFace(const std::wstring& face) {
    return face.empty() ? std::string("MS Shell Dlg") : ToUtf8(face);
}

// Underline and strikeout travel as attributes because a Pango font description has no field for
// them. The list is set even when empty, which clears what the previous font left on the shared
// layout.
void ApplyAttributes(PangoLayout* layout, const Font* font) {
    PangoAttrList* attributes = pango_attr_list_new();
    if (font->logFont.lfUnderline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font->logFont.lfStrikeOut)
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list by now.
    pango_attr_list_unref(attributes);
}

// Removes mnemonic markers: "&&" shows one ampersand, a single "&" nothing.
std::wstring StripPrefixes(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            // Stepping over the second ampersand keeps it from being read as a new marker: "&&&x"
            // gives "&x". A lone "&" at the end of the text is dropped.
            if (i + 1 < text.size() && text[i + 1] == L'&') out += L'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// One laid-out line with its logical width in pixels. The pointer is borrowed from the layout and
// is good only until the layout changes.
struct Line {
    PangoLayoutLine* line;
    int width;
};

}  // namespace

// Fills in ascent and descent and, for a positive lfHeight, corrects the size in
// font->description. call_once lets several threads share a font: one does the work and the others
// wait for it. Call this before handing the description to a layout, or text would be laid out at
// the provisional size.
void MeasureFont(Font* font) {
    std::call_once(font->measured, [font] {
        PangoContext* context = Engine().context;
        PangoFontDescription* description = pango_font_description_copy(font->description);
        LONG height = font->logFont.lfHeight;
        if (height > 0) {
            // A positive height is the cell height: find the em size that gives it.
            pango_font_description_set_absolute_size(description, 100.0 * PANGO_SCALE);
            // Metrics scale with the em size, so one probe at 100 pixels gives the ratio. If the
            // cell measures 125 there, a requested height of 20 needs an em of 20 * 100 / 125 =
            // 16.
            PangoFontMetrics* m = pango_context_get_metrics(context, description, nullptr);
            double cell = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
                          double(PANGO_SCALE);
            pango_font_metrics_unref(m);
            // A font that reports no height would divide by zero, so the requested height then
            // serves as the em size.
            double em = cell > 0 ? height * 100.0 / cell : height;
            pango_font_description_set_absolute_size(font->description, em * PANGO_SCALE);
            pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
        }
        PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
        // Rounded up to whole pixels, so that the line height does not cut off a fraction of the
        // glyphs.
        font->ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
        font->descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
        pango_font_metrics_unref(metrics);
        pango_font_description_free(description);
    });
}

}  // namespace gdi
}  // namespace platform

using namespace platform::gdi;

// Builds the font from a private copy of logFont; null gives a null handle. Nothing is measured
// yet: that waits for MeasureFont, on the first use that needs metrics.
HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (logFont == nullptr) return nullptr;
    auto* font = new Font();
    font->logFont = *logFont;
    // The caller's array may be full without a terminator, and the conversion to a wide string
    // below reads up to one.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, MapFace(font->logFont.lfFaceName).c_str());
    LONG height = logFont->lfHeight;
    // A negative height is the em size itself, so -16 gives 16 pixels. Zero falls back to 13. A
    // positive height is a cell height and is used as it is only until MeasureFont replaces it.
    double em = height < 0 ? -height : (height == 0 ? 13 : height);
    pango_font_description_set_absolute_size(font->description, em * PANGO_SCALE);
    // Zero means "don't care" and becomes normal weight; other values are held within 100 to 1000.
    int weight = logFont->lfWeight == 0 ? FW_NORMAL : std::clamp<int>(logFont->lfWeight, 100, 1000);
    pango_font_description_set_weight(font->description, static_cast<PangoWeight>(weight));
    if (logFont->lfItalic) pango_font_description_set_style(font->description, PANGO_STYLE_ITALIC);
    return static_cast<HFONT>(Register(font));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // At most LF_FACESIZE - 1 characters are copied into the zeroed structure, so a name that is
    // cut short stays terminated.
    if (face) std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Prepares the string, lays it out on this thread's shared layout, then either reports the size
// (DT_CALCRECT) or paints line by line through a Canvas. Pango decides only the line breaks and
// widths; the vertical positions come from the font's own line height. Returns 0 for a bad handle
// or null argument, otherwise a height in pixels.
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr || text == nullptr || rect == nullptr) return 0;
    // A negative count means the text is null-terminated; otherwise exactly count characters are
    // read and no terminator is needed.
    std::wstring value =
        count < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count));
    if (!(format & DT_NOPREFIX)) value = StripPrefixes(value);
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    if (singleLine) {
        // Dropping the carriage returns first makes a "\r\n" pair become one space, not two.
        value.erase(std::remove(value.begin(), value.end(), L'\r'), value.end());
        std::replace(value.begin(), value.end(), L'\n', L' ');
    }
    Font* font = FontOrDefault(dc);
    // Has to come before the description is given to the layout, since measuring may change its
    // size.
    MeasureFont(font);
    PangoLayout* layout = Engine().layout;
    pango_layout_set_font_description(layout, font->description);
    ApplyAttributes(layout, font);
    pango_layout_set_single_paragraph_mode(layout, singleLine);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    // From here to the wrap settings, values are set even when they are defaults, because the
    // layout keeps what the last call on this thread chose.
    pango_layout_set_tabs(layout, nullptr);
    std::string utf8 = platform::ToUtf8(value);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));

    const int width = rect->right - rect->left;
    const bool wrap = (format & DT_WORDBREAK) && !singleLine;
    if (wrap) {
        // Pango takes -1 as "no wrapping", so a zero or negative rectangle width is raised to one
        // pixel to keep wrapping on.
        pango_layout_set_width(layout, std::max(width, 1) * PANGO_SCALE);
        // Edit controls also break inside a word that is too long for the line; plain word
        // wrapping lets such a word run past the edge.
        pango_layout_set_wrap(layout,
                              (format & DT_EDITCONTROL) ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    } else {
        pango_layout_set_width(layout, -1);
    }

    std::vector<Line> lines;
    int widest = 0;
    // The lines belong to the layout, so nothing may alter it between here and the last draw
    // below.
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        PangoRectangle logical;
        pango_layout_line_get_pixel_extents(line, nullptr, &logical);
        lines.push_back({line, logical.width});
        widest = std::max(widest, logical.width);
    }
    const int lineHeight = font->LineHeight();
    const int total = lineHeight * static_cast<int>(lines.size());
    // Measuring ends here, before a Canvas exists, so nothing is drawn. Left and top stay fixed
    // while right and bottom move to fit the text.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int top = rect->top;
    // Vertical placement applies to single-line text only. A 16 pixel line in a 40 pixel rectangle
    // starts (40 - 16) / 2 = 12 below its top; a line taller than the rectangle starts above it.
    if (singleLine && (format & DT_VCENTER)) {
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (singleLine && (format & DT_BOTTOM)) {
        top = rect->bottom - lineHeight;
    }

    // Opened only after layout is done, so a window's buffer is not locked during the text work.
    // It stays open until the function returns.
    Canvas canvas(dc);
    if (canvas) {
        cairo_t* cr = canvas.Cairo();
        if (!(format & DT_NOCLIP)) {
            cairo_rectangle(cr, rect->left, rect->top, width, rect->bottom - rect->top);
            cairo_clip(cr);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            int y = top + static_cast<int>(i) * lineHeight;
            // Like an edit control, a partly visible last line is left out.
            if ((format & DT_EDITCONTROL) && i > 0 && y + lineHeight > rect->bottom) break;
            int x = rect->left;
            if (format & DT_CENTER) {
                x = rect->left + (width - lines[i].width) / 2;
            } else if (format & DT_RIGHT) {
                x = rect->right - lines[i].width;
            }
            // The background covers just the line's own width and height, not the whole rectangle.
            // The text colour must be set again afterwards, as both share the context's source.
            if (dc->backgroundMode == OPAQUE) {
                SetSourceColor(cr, dc->backgroundColor);
                cairo_rectangle(cr, x, y, lines[i].width, lineHeight);
                cairo_fill(cr);
            }
            SetSourceColor(cr, dc->textColor);
            // Pango draws a line from its baseline, so the ascent is added to the line's top.
            cairo_move_to(cr, x, y + font->ascent);
            pango_cairo_show_layout_line(cr, lines[i].line);
        }
    }
    // The distance from the rectangle's top to the bottom of the text: an offset of 12 and a line
    // of 16 return 28.
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + lineHeight;
    return total;
}

// Runs DrawTextW in measuring mode on a rectangle at the origin, so right and bottom come back as
// the width and height. Ampersands count as ordinary characters.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    if (size == nullptr || text == nullptr) return FALSE;
    RECT rect{0, 0, 0, 0};
    if (DcFromHandle(hdc) == nullptr) return FALSE;
    DrawTextW(hdc, text, count, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    size->cx = rect.right;
    size->cy = rect.bottom;
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    // The far corner only has to be there: with left alignment and no clipping, just x and y
    // affect the drawing.
    RECT rect{x, y, x + 32767, y + 32767};
    return DrawTextW(hdc, text, count, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP) > 0;
}

// Returns the previous mode. Zero signals a bad handle or an unknown mode, and is neither of the
// two valid modes.
int SetBkMode(HDC hdc, int mode) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->backgroundMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->backgroundColor;
    // Dropping the top byte keeps a stored colour distinct from CLR_INVALID, which reports a bad
    // handle.
    dc->backgroundColor = color & 0xFFFFFF;
    return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (dc == nullptr) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    DeviceContext* dc = DcFromHandle(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The 64-bit product cannot overflow. For 5 * 1 / 2 the quotient is 2 with remainder 1, and
    // twice 1 reaches 2, so the result is 3; -5 gives -3 in the same way.
    long long product = static_cast<long long>(number) * numerator;
    long long quotient = product / denominator;
    long long remainder = product % denominator;
    // Rounds half away from zero, as the Windows call does.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    // Checked after rounding, which can itself push the quotient out of range. The -1 returned
    // here can also be a genuine result.
    if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
    return static_cast<int>(quotient);
}
