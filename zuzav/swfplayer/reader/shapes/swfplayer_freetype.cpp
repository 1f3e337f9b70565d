/*
 * Draws single characters with FreeType and keeps the results in a two-level cache. get_char_image
 * finds or opens the face for a name and style, looks in that face's map for the code and size,
 * and only on a miss renders, pads the bitmap into an image and converts its measures. All faces
 * hang on one library handle, opened by create_glyph_provider_freetype and closed by the
 * provider's destructor. The font path is read when a face is opened, so a changed setting does
 * not reach faces already cached until clear_provider drops them.
 */
#include "reader/shapes/swfplayer_freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>

#include "base/image.h"
#include "base/swfplayer_log.h"

namespace swfplayer {

const char* const kDefaultDeviceFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Null while FreeType is not running; get_face_entity then reports error -1 instead of calling
// into it.
FT_Library s_lib = nullptr;
std::string& device_font() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::string path = kDefaultDeviceFont;
    return path;
}

// The smallest power of two strictly above n.
int next_power_of_two_above(int n) {
    // 15 gives 16, but 16 gives 32 and 0 gives 1. The bound of 2^30 keeps the shift from
    // overflowing an int.
    int p = 1;
    while (p <= n && p < (1 << 30)) p <<= 1;
    return p;
}

}  // namespace

void set_device_font_file(const std::string& path) { device_font() = path.empty() ? kDefaultDeviceFont : path; }
const std::string& get_device_font_file() { return device_font(); }

void apply_glyph_settings(const std::function<std::string(const char* key)>& lookup) {
    set_device_font_file(lookup("swfplayer.device_font"));
}

// Takes over the face: the destructor closes it, so a face must belong to one entity only.
face_entity::face_entity(FT_FaceRec_* face) : m_face(face) { TU_ASSERT(face); }

face_entity::~face_entity() {
    FT_Done_Face(m_face);
    m_ge.clear();
}

glyph_freetype_provider* create_glyph_provider_freetype() {
    const int error = FT_Init_FreeType(&s_lib);
    if (error) {
        std::fprintf(stderr, "FreeType provider: can't init FreeType!  error = %d\n", error);
        s_lib = nullptr;
        return nullptr;
    }
    return TU_GC_NEW(glyph_freetype_provider, ());
}

glyph_freetype_provider::glyph_freetype_provider() : m_render_count(0) {}

glyph_freetype_provider::~glyph_freetype_provider() {
    // Faces go first, because closing the library destroys the faces still open in it and
    // FT_Done_Face must not run on them afterwards.
    m_face_entity.clear();
    if (s_lib) {
        const int error = FT_Done_FreeType(s_lib);
        if (error) std::fprintf(stderr, "FreeType provider: can't close FreeType!  error = %d\n", error);
        s_lib = nullptr;
    }
}

// The library stays open, so the next request reopens the font file, under the path then set.
void glyph_freetype_provider::clear_provider() { m_face_entity.clear(); }

bool glyph_freetype_provider::get_fontfile(const char* font_name, tu_string& file_name, bool, bool) {
    if (font_name == nullptr) return false;
    file_name = get_device_font_file().c_str();
    return true;
}

face_entity* glyph_freetype_provider::get_face_entity(const tu_string& fontname, bool is_bold, bool is_italic) {
    // Bold italic "Times New Roman" becomes "Times New RomanBI". Each key has its own face,
    // although the file behind them is the same.
    std::string key = fontname.c_str();
    if (is_bold) key += "B";
    if (is_italic) key += "I";
    auto it = m_face_entity.find(key);
    if (it != m_face_entity.end()) return it->second.get();
    tu_string file_name;
    if (!get_fontfile(fontname.c_str(), file_name, is_bold, is_italic)) {
        log_error("can't find font file '%s'\n", fontname.c_str());
        // The null entry is remembered and answers later requests at once; a file that fails to
        // open below is not stored and is tried again.
        m_face_entity[key] = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    const int error = s_lib ? FT_New_Face(s_lib, file_name.c_str(), 0, &face) : -1;
    if (error || face == nullptr) {
        log_error("some error opening font '%s'\xEF\xBC\x8C" "error(%d)\n", file_name.c_str(), error);
        return nullptr;
    }
    if (is_bold) face->style_flags |= FT_STYLE_FLAG_BOLD;
    if (is_italic) face->style_flags |= FT_STYLE_FLAG_ITALIC;
    gc_ptr<face_entity> fe = TU_GC_NEW(face_entity, (face));
    m_face_entity[key] = fe;
    return fe.get();
}

// The glyph sits in the top left corner of the image. The caller owns the result and must delete
// it; null means no image was made.
image::alpha* glyph_freetype_provider::draw_bitmap(const FT_Bitmap& bitmap) {
    int w = next_power_of_two_above(static_cast<int>(bitmap.width));
    // Narrow images are doubled: a glyph 3 wide gives 4 and then 8, while one 5 wide gives 8 at
    // once.
    if (w <= 4) w *= 2;
    const int h = next_power_of_two_above(static_cast<int>(bitmap.rows));
    image::alpha* im = image::create_alpha(w, h);
    if (im == nullptr) return nullptr;
    // The copy below covers only the glyph's own rows and columns, so the padding has to be
    // cleared here.
    for (int y = 0; y < h; y++) std::memset(image::scanline(im, y), 0, static_cast<size_t>(w));
    for (unsigned int i = 0; i < bitmap.rows; i++) {
        std::memcpy(image::scanline(im, static_cast<int>(i)), bitmap.buffer + static_cast<size_t>(i) * bitmap.width,
                    bitmap.width);
    }
    return im;
}

bitmap_info* glyph_freetype_provider::get_char_image(character_def*, unsigned short code, const tu_string& fontname,
                                                     bool is_bold, bool is_italic, int fontsize, rect* bounds,
                                                     float* advance) {
    // Below one pixel there is nothing to render, and the advance and the
    // drawing scale (1024 / size) would be unbounded.
    if (fontsize < 1) return nullptr;
    face_entity* fe = get_face_entity(fontname, is_bold, is_italic);
    if (fe == nullptr) return nullptr;
    // The code takes the low 16 bits and the size the 15 above: code 65 at size 24 gives 24 *
    // 65536 + 65 = 1572929.
    const int key = static_cast<int>(code | (static_cast<unsigned int>(fontsize & 0x7FFF) << 16));
    glyph_entity* ge = nullptr;
    auto it = fe->m_ge.find(key);
    if (it != fe->m_ge.end()) {
        ge = it->second.get();
    } else {
        // The size is state of the face, shared by all its cached glyphs, so it must be set again
        // before each load.
        FT_Set_Pixel_Sizes(fe->m_face, fontsize, fontsize);
        if (FT_Load_Char(fe->m_face, code, FT_LOAD_RENDER)) return nullptr;
        m_render_count++;
        const FT_GlyphSlot slot = fe->m_face->glyph;
        image::alpha* im = draw_bitmap(slot->bitmap);
        if (im == nullptr) return nullptr;
        gc_ptr<glyph_entity> entity = TU_GC_NEW(glyph_entity, ());
        ge = entity.get();
        ge->m_bi = render::create_bitmap_info_alpha(im->m_width, im->m_height, im->m_data);
        // The image's size (what a texture of it reports; a placeholder
        // texture without a renderer reports none).
        const float tw = static_cast<float>(im->m_width);
        const float th = static_cast<float>(im->m_height);
        delete im;
        // Bounds are fractions of the padded image: a glyph 10 wide in an image 16 wide ends at
        // 0.625.
        ge->m_bounds.x_max = static_cast<float>(slot->bitmap.width) / tw;
        ge->m_bounds.y_max = static_cast<float>(slot->bitmap.rows) / th;
        // A glyph without ink has no bearing ratio: its bounds stay 0.
        const float mw = static_cast<float>(slot->metrics.width);
        const float mh = static_cast<float>(slot->metrics.height);
        // The bearing is scaled from glyph to image units: 1 pixel of bearing on that glyph 10
        // wide gives -(1/10) * 0.625 = -0.0625, one pixel of 16.
        ge->m_bounds.x_min = mw != 0 ? -(static_cast<float>(slot->metrics.horiBearingX) / mw) * ge->m_bounds.x_max : 0;
        ge->m_bounds.y_min = mh != 0 ? (static_cast<float>(slot->metrics.horiBearingY) / mh) * ge->m_bounds.y_max : 0;
        // FreeType counts in 64ths of a pixel, so 16 / size brings the advance to a 1024-unit em:
        // 12 pixels at size 24 are 768 * 16 / 24 = 512.
        ge->m_advance = static_cast<float>(slot->metrics.horiAdvance) * (16.0f / static_cast<float>(fontsize));
        fe->m_ge[key] = entity;
    }
    if (bounds) *bounds = ge->m_bounds;
    if (advance) *advance = ge->m_advance;
    return ge->m_bi.get();
}

}  // namespace swfplayer
