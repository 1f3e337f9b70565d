#include "TextDrawing/TextDrawing.h"

#include <climits>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace sdk {
namespace {

// Fonts the engine's callers name, mapped to the families this system
// installs from Debian. The CJK family answers for the Chinese names.
struct Alias {
    const char* name;
    const char* family;
};
const Alias kAliases[] = {
    {"helvetica", "DejaVu Sans"},
    {"helvetica neue", "DejaVu Sans"},
    {"helvetica-bold", "DejaVu Sans"},
    {"arial", "DejaVu Sans"},
    {"arialmt", "DejaVu Sans"},
    {"marker felt", "DejaVu Serif"},
    {"markerfelt-thin", "DejaVu Serif"},
    {"markerfelt-wide", "DejaVu Serif"},
    {"courier", "DejaVu Sans Mono"},
    {"courier new", "DejaVu Sans Mono"},
    {"times new roman", "DejaVu Serif"},
    {"georgia", "DejaVu Serif"},
    {"stheitisc-medium", "WenQuanYi Micro Hei"},
    {"stheitisc-light", "WenQuanYi Micro Hei"},
    {"heiti sc", "WenQuanYi Micro Hei"},
    {"heiti tc", "WenQuanYi Micro Hei"},
    {"pingfang sc", "WenQuanYi Micro Hei"},
};
const char* kSystemFamily = "DejaVu Sans";

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The installed family fontconfig has under this name (any case), as
// fontconfig spells it; "" when there is none. Every spelling of a name is
// one family to the text engine, so that its caches hold one set of fonts
// for it, not one for each spelling a package tries.
std::string installedFamily(const std::string& family) {
    if (family.empty()) return "";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::string found;
    if (set != nullptr && set->nfont > 0) {
        // A font lists every name of its family: the one asked for, in
        // fontconfig's spelling.
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(set->fonts[0], FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            const char* text = reinterpret_cast<const char*>(name);
            if (lower(text) == lower(family)) {
                found = text;
                break;
            }
        }
        if (found.empty()) found = family;
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_absolute_size(d, double(font.pixelSize) * PANGO_SCALE);
    return d;
}

// ---- The package's fonts ----------------------------------------------------

// The texts of a package are laid out with a font map of their own, which
// its stop drops whole: the fonts and fontsets its texts asked for, their
// shaping data and coverage, and the scaled fonts (with their glyphs) they
// hold. Made at the first text after a stop.
struct PackageFonts {
    PangoFontMap* map = nullptr;
    PangoContext* context = nullptr;
};
PackageFonts& packageFonts() {
    static PackageFonts* fonts = new PackageFonts();
    return *fonts;
}

PangoContext* packageContext(cairo_t* cr) {
    PackageFonts& fonts = packageFonts();
    if (fonts.map == nullptr) {
        fonts.map = pango_cairo_font_map_new();
        fonts.context = pango_font_map_create_context(fonts.map);
    }
    // The target's font options and transformation, as a layout made for
    // this cairo context would have them.
    pango_cairo_update_context(cr, fonts.context);
    return fonts.context;
}

// Cairo keeps the last 256 scaled fonts that nobody holds any more, each
// with its glyphs, for a font asked for again soon: after a package's font
// map went, those are its fonts (hundreds of MB of glyph images for CJK
// text in many sizes). Freeing cairo's static data would free fonts still
// in use elsewhere; instead as many scaled fonts of an empty font face of
// our own (no file, no glyphs: a few hundred bytes each) are made and let
// go, and each one kept pushes the oldest kept one out, which frees it.
// Measured, 256 of them do not quite reach the fonts of a map just
// dropped (264 did): twice as many are made, 0.3 ms of a stop.
void pushOutUnheldScaledFonts() {
    const int kCairoKeepsUnheld = 256;
    cairo_font_face_t* face = cairo_user_font_face_create();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    for (int i = 0; i < 2 * kCairoKeepsUnheld; ++i) {
        // A size of its own each: a font asked for again would be taken
        // back from the kept ones instead of pushing one out.
        cairo_matrix_t size;
        cairo_matrix_init_scale(&size, 1 + i, 1 + i);
        cairo_scaled_font_destroy(cairo_scaled_font_create(face, &size, &identity, options));
    }
    cairo_font_options_destroy(options);
    // The kept fonts hold the face until the next stop pushes them out.
    cairo_font_face_destroy(face);
}

// A layout on a scratch context; measuring needs no pixels.
PangoLayout* newLayout(cairo_t* cr, const Font& font, const std::string& text, int widthLimit, HAlign align) {
    PangoLayout* layout = pango_layout_new(packageContext(cr));
    PangoFontDescription* d = describe(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    // Widths come from scripts too: a limit wider than Pango can count is
    // no limit.
    if (widthLimit > 0 && widthLimit <= INT_MAX / PANGO_SCALE) pango_layout_set_width(layout, widthLimit * PANGO_SCALE);
    pango_layout_set_alignment(layout, align == HAlign::Center  ? PANGO_ALIGN_CENTER
                                       : align == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
    // Pango takes UTF-8 only, and warns of anything else on every call:
    // the engine's callers check the package's text first; what reaches
    // here unchecked is made valid quietly.
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        pango_layout_set_text(layout, text.c_str(), int(text.size()));
    } else {
        gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);
    }
    return layout;
}

// Three box blurs approximate a Gaussian of the given radius.
void blurAlpha(std::vector<float>& a, int w, int h, float radius) {
    int r = int(std::lround(radius / 2));
    if (r <= 0) return;
    std::vector<float> tmp(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            for (int x = -r; x <= r; ++x) sum += a[size_t(y) * w + std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[size_t(y) * w + x] = sum / float(2 * r + 1);
                sum += a[size_t(y) * w + std::min(x + r + 1, w - 1)] - a[size_t(y) * w + std::max(x - r, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int y = -r; y <= r; ++y) sum += tmp[size_t(std::clamp(y, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                a[size_t(y) * w + x] = sum / float(2 * r + 1);
                sum += tmp[size_t(std::min(y + r + 1, h - 1)) * w + x] - tmp[size_t(std::max(y - r, 0)) * w + x];
            }
        }
    }
}

void paintLayout(cairo_t* cr, PangoLayout* layout, const TextPaint& paint, bool maskOnly) {
    if (maskOnly) cairo_set_source_rgba(cr, 0, 0, 0, 1);
    else cairo_set_source_rgba(cr, paint.fill[0], paint.fill[1], paint.fill[2], 1);
    pango_cairo_show_layout(cr, layout);
    if (paint.stroke && paint.strokeWidth > 0) {
        pango_cairo_layout_path(cr, layout);
        if (!maskOnly) cairo_set_source_rgba(cr, paint.strokeColor[0], paint.strokeColor[1], paint.strokeColor[2], 1);
        cairo_set_line_width(cr, paint.strokeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

}  // namespace

bool fontForName(const std::string& name, int size, Font& out) {
    std::string key = lower(name);
    for (const Alias& alias : kAliases) {
        if (key == alias.name) {
            out.family = alias.family;
            out.pixelSize = size > 0 ? size : 12;
            return true;
        }
    }
    const std::string family = installedFamily(name);
    if (family.empty()) return false;
    out.family = family;
    out.pixelSize = size > 0 ? size : 12;
    return true;
}

Font systemFont(int size) {
    Font f;
    f.family = kSystemFamily;
    f.pixelSize = size > 0 ? size : 12;
    return f;
}

TextExtent measureParagraph(const Font& font, const std::string& text, int widthLimit) {
    TextExtent extent;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = newLayout(cr, font, text, widthLimit, HAlign::Left);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    extent.width = logical.width;
    extent.height = logical.height;
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return extent;
}

bool drawText(uint8_t* rgba, int W, int H, float boxX, float boxY, float boxW, float boxH, const Font& font,
              const std::string& text, const TextPaint& paint) {
    if (!rgba || W <= 0 || H <= 0 || !font.valid()) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // No clip to the box: outlines and shadows may reach past it into the
    // room the caller left for them.
    cairo_t* cr = cairo_create(surface);
    int limit = int(boxW);
    PangoLayout* layout = newLayout(cr, font, text, limit > 0 ? limit : 1, paint.align);

    if (paint.shadow) {
        // The shadow is the text's coverage, moved, blurred and tinted;
        // it lies under the text.
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
        cairo_t* mcr = cairo_create(mask);
        cairo_translate(mcr, boxX + paint.shadowDx, boxY - paint.shadowDy);
        paintLayout(mcr, layout, paint, true);
        cairo_destroy(mcr);
        cairo_surface_flush(mask);
        int stride = cairo_image_surface_get_stride(mask);
        unsigned char* m = cairo_image_surface_get_data(mask);
        std::vector<float> alpha(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) alpha[size_t(y) * W + x] = m[size_t(y) * stride + x] / 255.0f;
        blurAlpha(alpha, W, H, paint.shadowBlur);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                m[size_t(y) * stride + x] = uint8_t(std::lround(std::clamp(alpha[size_t(y) * W + x], 0.0f, 1.0f) * 255));
        cairo_surface_mark_dirty(mask);
        cairo_save(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 1.0 / 3.0);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_restore(cr);
        cairo_surface_destroy(mask);
    }

    cairo_translate(cr, boxX, boxY);
    paintLayout(cr, layout, paint, false);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied ARGB in native 32-bit words; the engine
    // wants the bytes R, G, B, A.
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* src = cairo_image_surface_get_data(surface);
    for (int y = 0; y < H; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * stride);
        uint8_t* dst = rgba + size_t(y) * W * 4;
        for (int x = 0; x < W; ++x) {
            uint32_t p = row[x];
            dst[4 * x] = uint8_t(p >> 16);
            dst[4 * x + 1] = uint8_t(p >> 8);
            dst[4 * x + 2] = uint8_t(p);
            dst[4 * x + 3] = uint8_t(p >> 24);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

void releaseTextCaches() {
    // The package's font map holds every font and fontset its texts asked
    // for; dropped, a fresh one is made at the next text (fontconfig's
    // configuration stays loaded, so that costs little). No layout
    // outlives the call that made it, so nothing else holds its fonts.
    PackageFonts& fonts = packageFonts();
    const bool drewText = fonts.map != nullptr;
    if (fonts.context) g_object_unref(fonts.context);
    if (fonts.map) g_object_unref(fonts.map);
    fonts = PackageFonts();
    // The thread's default font map (the pages' own texts) likewise.
    pango_cairo_font_map_set_default(nullptr);
    // The scaled fonts those maps held are cairo's to keep now: pushed
    // out, their glyphs go. A package that laid out no text made none (its
    // map is made at its first text), and the push costs every stop some
    // two million instructions: the pages' fonts, which change little, go
    // at the next stop of a package that drew text.
    if (drewText) pushOutUnheldScaledFonts();
}

bool isTextEngineText(const std::string& text) { return g_utf8_validate(text.data(), gssize(text.size()), nullptr); }

std::string textEngineText(const std::string& text) {
    if (isTextEngineText(text)) return text;
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    std::string made = valid;
    g_free(valid);
    return made;
}

}  // namespace sdk
