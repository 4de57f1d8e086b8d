// Draws the skin's bitmaps (our own art for the Clipvane brand) into PNG files, and
// writes beside each PNG the Windows bitmap (BMP) or icon (ICO) that the executable's
// resource script carries:
//   skin_art <output folder>           draw the art, then write the BMP and ICO files
//   skin_art --bitmaps <folder>        write the BMP and ICO files from the PNGs only
// PNGs, BMPs and ICOs are committed under resources/skin/; run this after changing the art.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/skin-art/WindowsImageFiles.h"

namespace {

// Each part runs from 0 to 1, the range cairo expects.
struct Colour {
    double r, g, b;
};
// Dividing by 255.0 keeps the fraction: 51 becomes 0.2, where whole-number division would give 0.
constexpr Colour Rgb(int r, int g, int b) { return Colour{r / 255.0, g / 255.0, b / 255.0}; }

// The palette has static storage, so lambdas without captures can use it and pointers to its
// colours stay valid.
const Colour kOrange = Rgb(241, 143, 4);
const Colour kOrangeLight = Rgb(248, 170, 52);
const Colour kOrangeDark = Rgb(214, 118, 0);
const Colour kWhite = Rgb(255, 255, 255);
const Colour kInk = Rgb(51, 51, 51);
const Colour kGrey = Rgb(153, 153, 153);
const Colour kTrack = Rgb(238, 238, 238);
const Colour kFooter = Rgb(247, 251, 253);
const Colour kHeader = Rgb(74, 71, 181);
const double kPi = 3.14159265358979323846;

// Shared by all the drawing functions: main sets folder before the first Write, and Write counts
// in written only the pictures that were saved.
std::string folder;
int written = 0;

void Set(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Makes one PNG: paints the background, lets draw add the figure, then saves. draw is called
// before this returns, so callers may capture their locals by reference. A picture that cannot be
// saved is reported and the others still follow.
void Write(const std::string& name, int width, int height, Colour background,
           const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // The format has no transparency and a new surface is black, so smoothed edges blend into this
    // colour. It should match what surrounds the image on screen.
    Set(cr, background);
    cairo_paint(cr);
    draw(cr);
    cairo_destroy(cr);
    std::string path = folder + "/" + name + ".png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "skin_art: cannot write %s\n", path.c_str());
    } else {
        ++written;
    }
    cairo_surface_destroy(surface);
}

// Only adds a closed path, so the caller chooses to fill it, stroke it or both. The corners run
// clockwise from the top right, and cairo_arc draws the straight sides itself by joining each arc
// to the last point. The radius must not exceed half of the shorter side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without this, a point left over from earlier drawing would be joined to the first corner by
    // a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// The mark: a disc holding a play triangle with a vane-like swoosh wrapped around
// it, the picture of a clip turning in the wind.
void Mark(cairo_t* cr, double cx, double cy, double radius, Colour disc, Colour discEdge,
          Colour figure) {
    // The gradient runs from disc at the top to discEdge at the bottom.
    cairo_pattern_t* fill = cairo_pattern_create_linear(cx, cy - radius, cx, cy + radius);
    cairo_pattern_add_color_stop_rgb(fill, 0, disc.r, disc.g, disc.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, discEdge.r, discEdge.g, discEdge.b);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);

    // The figure is laid out for a radius of 100 and scaled: at radius 23 a width of 14 becomes
    // 3.22 pixels.
    double s = radius / 100.0;
    // Play triangle with rounded corners.
    cairo_save(cr);
    // The triangle's centre of mass is at x = (-30 - 30 + 40) / 3, about -6.7, so moving it right
    // by 8 puts it close to the middle of the disc.
    cairo_translate(cr, cx + 8 * s, cy);
    cairo_move_to(cr, -30 * s, -38 * s);
    cairo_line_to(cr, 40 * s, 0);
    cairo_line_to(cr, -30 * s, 38 * s);
    cairo_close_path(cr);
    // Stroking the filled triangle in the same colour with round joins is what rounds its corners.
    // It also grows the shape by 7 units on each side, half the line width.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 14 * s);
    Set(cr, figure);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    // Also brings back the earlier colour and line settings, so the vane has to set its own.
    cairo_restore(cr);
    // The vane: two open arcs that sweep around the triangle.
    Set(cr, figure);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 9 * s);
    // Runs from -171 to -63 degrees, over the top since y points down; the second arc, 9 to 117
    // degrees, is the same one turned by half a circle. Each is stroked alone, because in one path
    // cairo would join them with a line.
    cairo_arc(cr, cx, cy, 68 * s, -kPi * 0.95, -kPi * 0.35);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 68 * s, kPi * 0.05, kPi * 0.65);
    cairo_stroke(cr);
}

// 155.5 is the middle of a 311-pixel image, so the emblem fits only images of that size.
void Emblem(cairo_t* cr, Colour disc, Colour edge, Colour figure) {
    Mark(cr, 155.5, 155.5, 108, disc, edge, figure);
}

// Shares the emblem's centre. The line covers radius 132 to 144, clear of the disc at 108 and
// within the image's 155.5. Two equal colours give a plain ring.
void Ring(cairo_t* cr, Colour from, Colour to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 311, 311);
    cairo_pattern_add_color_stop_rgb(p, 0, from.r, from.g, from.b);
    cairo_pattern_add_color_stop_rgb(p, 1, to.r, to.g, to.b);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 12);
    cairo_arc(cr, 155.5, 155.5, 138, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

// Here (x, y) is the top left corner of the text, not its baseline. Sizes in font are given in px,
// so they do not depend on the screen's resolution.
void Text(cairo_t* cr, const char* text, const char* font, double x, double y, Colour colour) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text, -1);
    Set(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the description, and each is released in its own way: the
    // layout is a GObject, the description is not.
    pango_font_description_free(description);
    g_object_unref(layout);
}

// The finish page's background (image 185): a radial orange with soft rays and the
// emblem. Images shown on that page over the background are drawn over the part of
// this scene that lies under them, so no flat box shows around them.
constexpr int kFinishWidth = 622;
constexpr int kFinishHeight = 405;

// Covers everything already drawn, so it must come first in a picture. The farthest corner is
// about 384 from the centre, inside the gradient's outer radius of 420, so the darkest orange is
// never quite reached.
void FinishScene(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_radial(311, 180, 20, 311, 180, 420);
    cairo_pattern_add_color_stop_rgb(p, 0, kOrangeLight.r, kOrangeLight.g, kOrangeLight.b);
    cairo_pattern_add_color_stop_rgb(p, 1, kOrangeDark.r, kOrangeDark.g, kOrangeDark.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // Soft rays from the emblem.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    // Twelve wedges of 15 degrees start every 30 degrees, so rays and gaps are equally wide. Their
    // radius of 500 puts the curved ends outside the picture.
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        // Starting at the centre makes the arc a wedge: cairo draws a line out to the arc, and
        // closing the path draws the one back.
        cairo_move_to(cr, 311, 180);
        cairo_arc(cr, 311, 180, 500, a, a + kPi / 12);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 10);
    // The ring and the mark use the same radii, 138 and 108, as Ring and Emblem.
    cairo_arc(cr, 311, 180, 138, 0, 2 * kPi);
    cairo_stroke(cr);
    Mark(cr, 311, 180, 108, kWhite, Rgb(255, 244, 230), kOrange);
}

// The finish scene as it lies under an image placed at (x, y) on the finish page.
void FinishSceneAt(cairo_t* cr, int x, int y) {
    cairo_save(cr);
    // Moves the scene the opposite way, so that page point (x, y) lands on the image's (0, 0). The
    // restore lets the caller go on in the image's own coordinates.
    cairo_translate(cr, -x, -y);
    FinishScene(cr);
    cairo_restore(cr);
}

// The logo on colour is shown at the finish page's top-left corner (0, 0).
void Logo(const std::string& name, bool onColour, bool x64) {
    // On colour, the orange background is only a base: the scene then covers all of it.
    Write(name, 197, 44, onColour ? kOrange : kWhite, [&](cairo_t* cr) {
        if (onColour) {
            FinishSceneAt(cr, 0, 0);
            Mark(cr, 24, 22, 16, kWhite, Rgb(255, 240, 220), kOrange);
        } else {
            Mark(cr, 24, 22, 16, kOrangeLight, kOrange, kWhite);
        }
        Text(cr, "Clipvane", "DejaVu Sans Bold 15px", 47, 11, onColour ? kWhite : kInk);
        // The place at 140 is fixed and does not follow the width of the name, so a change of name
        // or font may need a new value.
        if (x64) Text(cr, "x64", "DejaVu Sans Bold 10px", 140, 9, onColour ? kWhite : kOrange);
    });
}

// Title-bar glyphs, 17 by 21: a cross or a bar centred at (8.5, 11.5), on a rounded
// plate when one is given.
void GlyphArt(cairo_t* cr, bool cross, Colour ink, const Colour* plate) {
    if (plate != nullptr) {
        // The plate's middle is 0.5 + 8 = 8.5 across and 3.5 + 8 = 11.5 down, the glyph's own
        // centre.
        Set(cr, *plate);
        RoundedRect(cr, 0.5, 3.5, 16, 16, 3);
        cairo_fill(cr);
    }
    Set(cr, ink);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (cross) {
        cairo_move_to(cr, 4.5, 7.5);
        cairo_line_to(cr, 12.5, 15.5);
        // A second move starts a separate line, so the two strokes of the cross are not joined.
        cairo_move_to(cr, 12.5, 7.5);
        cairo_line_to(cr, 4.5, 15.5);
    } else {
        cairo_move_to(cr, 4.5, 11.5);
        cairo_line_to(cr, 12.5, 11.5);
    }
    cairo_stroke(cr);
}

void Glyph(const std::string& name, bool cross, Colour background, Colour ink, Colour plate) {
    Write(name, 17, 21, background, [&](cairo_t* cr) {
        // A plate of the background's colour means no plate. Comparing doubles exactly works
        // because equal inputs to Rgb give equal results.
        bool plated = plate.r != background.r || plate.g != background.g || plate.b != background.b;
        GlyphArt(cr, cross, ink, plated ? &plate : nullptr);
    });
}

// A glyph of the finish page's title bar, over the finish scene at its place (x, 0).
void FinishGlyph(const std::string& name, bool cross, int x, Colour ink,
                 const Colour* plate = nullptr) {
    // The scene must be drawn before the glyph, since it paints over the whole image.
    Write(name, 17, 21, kOrange, [&](cairo_t* cr) {
        FinishSceneAt(cr, x, 0);
        GlyphArt(cr, cross, ink, plate);
    });
}

void Check(const std::string& name, bool checked, bool hover) {
    Write(name, 14, 14, kWhite, [&](cairo_t* cr) {
        // Both branches use this path. Starting at 0.5 makes the one-pixel border fall on whole
        // pixels, so it stays sharp.
        RoundedRect(cr, 0.5, 0.5, 13, 13, 2.5);
        if (checked) {
            Set(cr, hover ? kOrangeLight : kOrange);
            // Filling also clears the path, so the tick below starts afresh.
            cairo_fill(cr);
            Set(cr, kWhite);
            cairo_set_line_width(cr, 1.8);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_move_to(cr, 3.5, 7.2);
            cairo_line_to(cr, 6, 9.8);
            cairo_line_to(cr, 10.6, 4.2);
            cairo_stroke(cr);
        } else {
            Set(cr, kWhite);
            // Keeps the path, so the same outline can then be stroked as the border.
            cairo_fill_preserve(cr);
            Set(cr, hover ? kOrange : Rgb(191, 191, 191));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
    });
}

void Arrow(const std::string& name, bool open, Colour ink) {
    Write(name, 13, 7, kFooter, [&](cairo_t* cr) {
        Set(cr, ink);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // y grows downwards, so the open arrow, whose middle point has the smaller y, points up.
        if (open) {
            cairo_move_to(cr, 1.5, 5.5);
            cairo_line_to(cr, 6.5, 1.5);
            cairo_line_to(cr, 11.5, 5.5);
        } else {
            cairo_move_to(cr, 1.5, 1.5);
            cairo_line_to(cr, 6.5, 5.5);
            cairo_line_to(cr, 11.5, 1.5);
        }
        cairo_stroke(cr);
    });
}

void Folder(const std::string& name, Colour plate, Colour ink) {
    // A plate of this same background colour does not show, which leaves only the outline, as in
    // image 171.
    Write(name, 26, 26, Rgb(252, 254, 255), [&](cairo_t* cr) {
        Set(cr, plate);
        RoundedRect(cr, 0.5, 0.5, 25, 25, 3);
        cairo_fill(cr);
        Set(cr, ink);
        cairo_set_line_width(cr, 1.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 5.5, 8.5);
        // The slanted step from (10.5, 8.5) to (12.5, 10.5) forms the folder's tab.
        cairo_line_to(cr, 10.5, 8.5);
        cairo_line_to(cr, 12.5, 10.5);
        cairo_line_to(cr, 20.5, 10.5);
        cairo_line_to(cr, 20.5, 18.5);
        cairo_line_to(cr, 5.5, 18.5);
        cairo_close_path(cr);
        cairo_stroke(cr);
    });
}

void BoxButton(const std::string& name, Colour fill) {
    Write(name, 100, 32, kFooter, [&](cairo_t* cr) {
        Set(cr, fill);
        // Whole coordinates suit a shape that is filled and not stroked: its straight edges end
        // exactly at the image's border, and only the corners show the background.
        RoundedRect(cr, 0, 0, 100, 32, 4);
        cairo_fill(cr);
    });
}

void FinishBackground() {
    Write("185", kFinishWidth, kFinishHeight, kOrange, [](cairo_t* cr) { FinishScene(cr); });
}

}  // namespace

// Leaves before folder is set, so nothing is drawn in this mode. The exit status is 0 or 1 by the
// result of the conversion, and 2 for wrong arguments.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--bitmaps") return WriteWindowsImageFiles(argv[2]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin_art <output folder> | skin_art --bitmaps <folder>\n");
        return 2;
    }
    // Must be set before the first Write, which builds its path from it.
    folder = argv[1];
    const Colour grey = Rgb(196, 196, 196), greyEdge = Rgb(170, 170, 170);

    // Emblems, 311 by 311: plain (132, 133, 190), with the grey track (190), with the
    // coloured progress ring (183) and grey for the failure page (182).
    Write("132", 311, 311, kWhite, [](cairo_t* cr) { Emblem(cr, kOrangeLight, kOrange, kWhite); });
    Write("133", 311, 311, kWhite, [](cairo_t* cr) { Emblem(cr, kOrangeLight, kOrange, kWhite); });
    Write("190", 311, 311, kWhite, [](cairo_t* cr) {
        Ring(cr, kTrack, kTrack);
        Emblem(cr, kOrangeLight, kOrange, kWhite);
    });
    // The same emblem as in 190 with another ring, so the two images differ only in the band that
    // the ring covers.
    Write("183", 311, 311, kWhite, [](cairo_t* cr) {
        Ring(cr, Rgb(255, 190, 80), kOrangeDark);
        Emblem(cr, kOrangeLight, kOrange, kWhite);
    });
    Write("182", 311, 311, kWhite, [&](cairo_t* cr) {
        Ring(cr, kTrack, kTrack);
        Emblem(cr, grey, greyEdge, kWhite);
    });

    Logo("138", false, false);
    Logo("187", false, true);
    Logo("139", true, false);
    Logo("188", true, true);

    // Title-bar buttons on white, on the finish page's background and on the message
    // box's header band.
    Glyph("140", true, kWhite, kGrey, kWhite);
    Glyph("143", true, kWhite, kWhite, kOrange);
    Glyph("142", true, kWhite, kWhite, kOrangeDark);
    Glyph("144", false, kWhite, kGrey, kWhite);
    Glyph("147", false, kWhite, kWhite, kOrange);
    Glyph("146", false, kWhite, kWhite, kOrangeDark);
    // The offset must be the place where the page shows the image, or the scene behind the glyph
    // will not line up. Here 622 - 22 = 600, and the other button is at 580, so the 17-pixel
    // images leave a gap of 3.
    FinishGlyph("148", true, kFinishWidth - 22, kWhite);
    FinishGlyph("149", false, kFinishWidth - 42, kWhite);
    FinishGlyph("151", false, kFinishWidth - 42, kOrange, &kWhite);
    FinishGlyph("150", false, kFinishWidth - 42, kWhite, &kOrangeDark);
    Glyph("179", true, kHeader, kWhite, kHeader);
    Glyph("178", true, kHeader, kWhite, Rgb(104, 101, 206));
    Glyph("180", true, kHeader, kWhite, Rgb(54, 51, 150));

    Check("157", false, false);
    Check("158", false, true);
    Check("159", true, false);
    Check("160", true, true);

    Arrow("165", false, Rgb(163, 192, 206));
    Arrow("166", false, Rgb(120, 163, 227));
    Arrow("167", true, Rgb(163, 192, 206));
    Arrow("168", true, Rgb(120, 163, 227));

    // The plate equals the image's background here, so only the outline is seen.
    Folder("171", Rgb(252, 254, 255), kGrey);
    Folder("170", Rgb(255, 237, 199), kOrange);
    Folder("169", kOrange, kWhite);

    BoxButton("176", kOrange);
    BoxButton("174", kOrangeLight);
    BoxButton("177", kOrangeDark);

    Write("175", 30, 30, kWhite, [](cairo_t* cr) {
        cairo_move_to(cr, 15, 2.5);
        cairo_line_to(cr, 28, 26.5);
        cairo_line_to(cr, 2, 26.5);
        cairo_close_path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 3);
        Set(cr, kOrange);
        // Fill and stroke in one colour with round joins give the triangle soft corners, as in
        // Mark.
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        Set(cr, kWhite);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // With its round caps the bar reaches from 8.5 to 19.5, and the dot starts at 20.7, so a
        // narrow gap stays between them.
        cairo_move_to(cr, 15, 10);
        cairo_line_to(cr, 15, 18);
        cairo_stroke(cr);
        cairo_arc(cr, 15, 22.5, 1.8, 0, 2 * kPi);
        cairo_fill(cr);
    });
    Write("192", 52, 52, kWhite, [](cairo_t* cr) {
        cairo_arc(cr, 26, 26, 24, 0, 2 * kPi);
        Set(cr, kOrange);
        cairo_fill(cr);
        Set(cr, kWhite);
        cairo_set_line_width(cr, 5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The hook of the question mark: from the left, over the top, to 63 degrees at the lower
        // right. The line then leads back to the middle, and the dot stands clear below it.
        cairo_arc(cr, 26, 20, 8, -kPi, 0.35 * kPi);
        cairo_line_to(cr, 26, 31);
        cairo_stroke(cr);
        cairo_arc(cr, 26, 39, 3, 0, 2 * kPi);
        cairo_fill(cr);
    });

    // A plain white image. The empty lambda is needed because Write calls draw without testing it,
    // and an empty std::function would throw.
    Write("191", 622, 405, kWhite, [](cairo_t*) {});
    FinishBackground();
    // A radius of 23 in a 48-pixel image leaves one pixel free on each side.
    Write("icon107", 48, 48, kWhite,
          [](cairo_t* cr) { Mark(cr, 24, 24, 23, kOrangeLight, kOrange, kWhite); });

    std::printf("skin_art: %d images written to %s\n", written, folder.c_str());
    // Comes last because it works from the PNGs written above.
    return WriteWindowsImageFiles(folder) ? 0 : 1;
}
