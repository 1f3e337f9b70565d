#ifndef ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_FREETYPE_H
#define ZUZAV_SWFPLAYER_READER_SHAPES_SWFPLAYER_FREETYPE_H

// Device glyphs: characters of the device font rendered by FreeType into
// power-of-two alpha images, handed to the renderer, cached per face
// (name and style) and per code and pixel size. One provider serves the
// whole process. The font file is a setting ("swfplayer.device_font"),
// a Debian font by default; every name and style opens that one file.

#include <functional>
#include <map>
#include <string>

#include "base/container.h"
#include "base/ref_counted.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_Bitmap_;

namespace image {
class alpha;
}

namespace swfplayer {

class character_def;

class glyph_provider : public ref_counted {
public:
    ~glyph_provider() override {}
    virtual bitmap_info* get_char_image(character_def* shape_glyph, unsigned short code, const tu_string& fontname,
                                        bool is_bold, bool is_italic, int fontsize, rect* bounds,
                                        float* advance) = 0;
    virtual void clear_provider() {}
};


// The process-wide provider (kept by the player core).
void set_glyph_provider(glyph_provider* provider);
glyph_provider* get_glyph_provider();

// The default device font: a file of a Debian package the install list holds.
extern const char* const kDefaultDeviceFont;
// The device font file from the settings ("swfplayer.device_font"); an
// empty value keeps the default.
void apply_glyph_settings(const std::function<std::string(const char* key)>& lookup);
void set_device_font_file(const std::string& path);
const std::string& get_device_font_file();

class glyph_entity : public ref_counted {
public:
    glyph_entity() : m_advance(0) {}
    gc_ptr<bitmap_info> m_bi;
    float m_advance;
    rect m_bounds;
};

class face_entity : public ref_counted {
public:
    explicit face_entity(FT_FaceRec_* face);
    ~face_entity() override;
    FT_FaceRec_* m_face;
    std::map<int, gc_ptr<glyph_entity> > m_ge;
};

class glyph_freetype_provider : public glyph_provider {
public:
    glyph_freetype_provider();
    ~glyph_freetype_provider() override;

    bitmap_info* get_char_image(character_def* shape_glyph, unsigned short code, const tu_string& fontname,
                                bool is_bold, bool is_italic, int fontsize, rect* bounds, float* advance) override;
    void clear_provider() override;
    face_entity* get_face_entity(const tu_string& fontname, bool is_bold, bool is_italic);
    bool get_fontfile(const char* font_name, tu_string& file_name, bool is_bold, bool is_italic);
    image::alpha* draw_bitmap(const FT_Bitmap_& bitmap);

    // FreeType calls made, for tests of the cache.
    int get_render_count() const { return m_render_count; }
    int get_face_count() const { return static_cast<int>(m_face_entity.size()); }

private:
    std::map<std::string, gc_ptr<face_entity> > m_face_entity;
    int m_render_count;
};

// Null (with a line on the error stream) when FreeType cannot start.
glyph_freetype_provider* create_glyph_provider_freetype();

}  // namespace swfplayer

#endif
