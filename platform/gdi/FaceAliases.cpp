/*
 * Builds one fontconfig configuration for the whole process, adds the compiled-in alias rules to
 * it, and makes the calling thread's default Pango font map use it. The configuration is shared,
 * but the default map belongs to a thread, so a thread must call UseOnThisThread before it lays
 * out text. Resolve does that itself and then asks Pango which font would draw a given character.
 */
#include "platform/gdi/FaceAliases.h"

#include "platform/gdi/FaceAliasesConf.h"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>

namespace platform {
namespace gdi {

FcConfig* FaceAliases::Config() {
    static FcConfig* config = [] {
        FcConfig* c = FcInitLoadConfig();
        if (c == nullptr) return c;
        const FcChar8* rules = kFaceAliasesConf;
        // A failure to parse the rules is only reported; the configuration goes on without the
        // aliases. A null result is kept by the static as well, so loading is not tried again.
        if (!FcConfigParseAndLoadFromMemory(c, rules, FcTrue))
            std::fprintf(stderr, "win32 stand-in: the face aliases did not load\n");
        if (!FcConfigBuildFonts(c)) {
            FcConfigDestroy(c);
            return static_cast<FcConfig*>(nullptr);
        }
        return c;
    }();
    return config;
}

void FaceAliases::UseOnThisThread() {
    thread_local bool done = false;
    if (done) return;
    // Set before the work, so a thread on which it fails does not try again at each call.
    done = true;
    FcConfig* config = Config();
    if (config == nullptr) return;
    PangoFontMap* map = pango_cairo_font_map_new();
    if (PANGO_IS_FC_FONT_MAP(map)) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
        pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(map));
    }
    // Setting the default map takes a reference of its own, so this one is given up either way.
    g_object_unref(map);
}

std::string FaceAliases::Resolve(const std::string& face, char32_t sample) {
    UseOnThisThread();
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.c_str());
    pango_font_description_set_absolute_size(description, 14 * PANGO_SCALE);
    std::string family;
    PangoFontset* fonts =
        pango_context_load_fontset(context, description, pango_language_get_default());
    if (fonts) {
        PangoFont* font = pango_fontset_get_font(fonts, sample);
        if (font) {
            PangoFontDescription* found = pango_font_describe(font);
            // The name points into the description, so it is copied before the description is
            // freed.
            if (const char* name = pango_font_description_get_family(found)) family = name;
            pango_font_description_free(found);
            g_object_unref(font);
        }
        g_object_unref(fonts);
    }
    pango_font_description_free(description);
    g_object_unref(context);
    return family;
}

}  // namespace gdi
}  // namespace platform
