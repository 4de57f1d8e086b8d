// The "edit" child window on a GtkEntry.
#include "platform/window/WindowTypes.h"

#include "platform/base/WidePath.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace platform {
namespace window {

// The entry takes exactly its window's rectangle, as an edit control does: no minimum
// height of the theme, and the text inset by the formatting rectangle's left edge
// (inside the one-pixel border).
void FitEditToRect(GtkWidget* entry, int textInset) {
    // The provider is kept on the entry under "fit", so a later call reloads the same one and
    // replaces the old padding instead of stacking another provider. The entry drops this
    // reference when it is finalized.
    auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(entry), "fit"));
    if (provider == nullptr) {
        provider = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(entry),
                                       GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_set_data_full(G_OBJECT(entry), "fit", provider, g_object_unref);
    }
    // An inset of 3 gives "padding: 0 3px 0 3px". CSS has no negative padding, so the inset must
    // be at least 0.
    std::string css = "entry { min-height: 0; padding: 0 " + std::to_string(textInset) + "px 0 " +
                      std::to_string(textInset) + "px; }";
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

// Does nothing until the window has both a font and a widget. The description is read only after
// MeasureFont has run on the font; keep that order.
void ApplyEditFont(Window& w) {
    auto* font = reinterpret_cast<gdi::Font*>(gdi::FromHandle(w.font.load()));
    if (font == nullptr || w.widget == nullptr) return;
    gdi::MeasureFont(font);
    // GTK 3 marks gtk_widget_override_font as deprecated; the macros silence the warning for this
    // call alone.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_widget_override_font(w.widget, font->description);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

LRESULT CALLBACK EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(hwnd);
    // Without a widget there is no entry to act on, so the message gets default handling.
    if (!w || w->widget == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    GtkEntry* entry = GTK_ENTRY(w->widget);
    switch (message) {
        case WM_SETTEXT: {
            // A null pointer clears the text.
            std::string text = ToUtf8(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
            gtk_entry_set_text(entry, text.c_str());
            return TRUE;
        }
        case WM_GETTEXTLENGTH:
            // The length is counted in wide characters and not in UTF-8 bytes, without the null:
            // "é" takes two bytes in the entry but counts as 1.
            return static_cast<LRESULT>(FromUtf8(gtk_entry_get_text(entry)).size());
        case WM_GETTEXT: {
            // A buffer size of 0 has to leave here, because wParam - 1 below would wrap to a huge
            // count.
            if (wParam == 0 || lParam == 0) return 0;
            std::wstring text = FromUtf8(gtk_entry_get_text(entry));
            // wParam includes room for the null: a text of 5 characters with wParam 4 copies 3,
            // adds the null and returns 3.
            size_t n = std::min<size_t>(text.size(), wParam - 1);
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            std::wmemcpy(out, text.data(), n);
            out[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_SETFONT:
            w->font.store(reinterpret_cast<HFONT>(wParam));
            ApplyEditFont(*w);
            return 0;
        case EM_SETRECT:
            if (lParam) {
                RECT format = *reinterpret_cast<const RECT*>(lParam);
                {
                    // The lock covers only the copy and is released before GTK is called.
                    std::lock_guard<std::mutex> guard(w->stateLock);
                    w->formatRect = format;
                }
                // Only the left edge affects the layout, and it is used as the inset on both
                // sides. The other edges are just kept for EM_GETRECT.
                FitEditToRect(w->widget, std::max<int>(format.left, 0));
            }
            return 0;
        case EM_GETRECT:
            if (lParam) {
                std::lock_guard<std::mutex> guard(w->stateLock);
                *reinterpret_cast<RECT*>(lParam) = w->formatRect;
            }
            return 0;
        case EM_LIMITTEXT:
            // GTK takes 0 as no maximum.
            gtk_entry_set_max_length(entry, static_cast<gint>(wParam));
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The parent learns of focus changes through WM_COMMAND, with the control id in the
            // low word, the notification code in the high word and this window in lParam.
            if (w->parent)
                SendMessageW(w->parent, WM_COMMAND,
                             MAKEWPARAM(w->id, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(hwnd));
            return 0;
        case EM_SETSEL:
            // The usual 0 and -1 select all the text, since GTK reads a negative end as the end of
            // the text.
            gtk_editable_select_region(GTK_EDITABLE(entry), static_cast<gint>(wParam),
                                       static_cast<gint>(lParam));
            return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace window
}  // namespace platform
