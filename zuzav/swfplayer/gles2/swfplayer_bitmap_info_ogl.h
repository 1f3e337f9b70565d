#ifndef ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_BITMAP_INFO_OGL_H
#define ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_BITMAP_INFO_OGL_H

// The GLES2 handler's texture: a bitmap keeps a private copy of its
// pixels until it is first drawn, uploads them then (colour images
// padded to power-of-two sides) and frees the copy. Every bitmap made
// from pixels is listed in one process-wide cache so that all textures
// can be dropped at once when the GL context goes; a dropped bitmap then
// answers need_reload() and the movie definition hands it its pixels
// again.
//
// Everything here runs on the thread that owns the GL context.

#include "base/container.h"
#include "reader/swfplayer_render.h"

namespace image {
class alpha;
}

namespace swfplayer {

class bitmap_info_ogl : public bitmap_info {
public:
    bitmap_info_ogl();
    explicit bitmap_info_ogl(image::rgba* im);
    explicit bitmap_info_ogl(image::rgb* im);
    bitmap_info_ogl(int width, int height, const unsigned char* alpha_bytes);
    // Takes over the compressed payload and the alpha plane of im; im is
    // left empty for its caller to free. Not listed in the cache.
    explicit bitmap_info_ogl(image::etc* im);
    ~bitmap_info_ogl() override;

    void layout(unsigned int program) override;
    void activate() override;
    int get_width() const override { return m_width; }
    int get_height() const override { return m_height; }
    unsigned char* get_data() const override;
    int get_bpp() const override;
    void set_file_pos(int pos) override { m_file_pos = pos; }
    int get_file_pos() const override { return m_file_pos; }
    void set_tag_type(int tag) override { m_tag_type = tag; }
    int get_tag_type() const override { return m_tag_type; }
    bool need_reload() const override { return m_suspended_image == nullptr && m_texture_id == 0; }

    // The handler's update_bitmap_info: im becomes the pending image (owned).
    void set_data(image::image_base* im);
    // Deletes the textures; the pending image stays.
    void clear();

    unsigned int m_texture_id;
    unsigned int m_alpha_texture_id;
    int m_width;
    int m_height;
    int m_texture_width;
    int m_texture_height;
    image::image_base* m_suspended_image;
    int m_format;
    float m_u_scale;
    float m_v_scale;
    int m_file_pos;
    int m_tag_type;

private:
    // listed: registered in the cache (every kind but ETC).
    explicit bitmap_info_ogl(bool listed);
    void upload();
};

// Every bitmap made from pixels, in order of creation; not owned.
class bitmap_info_ogl_cache {
public:
    void add(bitmap_info_ogl* bi) { m_list.push_back(bi); }
    void remove(bitmap_info_ogl* bi);
    void clear() { m_list.clear(); }
    // Drops every listed bitmap's textures and forgets the video texture.
    void clear_shader();
    int size() const { return m_list.size(); }
    bitmap_info_ogl* get(int i) const { return m_list[i]; }

private:
    array<bitmap_info_ogl*> m_list;
};

extern bitmap_info_ogl_cache _bitmap_info_cache;

// The GL texture that receives video frames (0 while none exists); the
// cache's clear_shader forgets it with every other texture.
extern unsigned int m_video_texture;

// The GL unpack alignment for rows of pitch bytes: 8, 4, 2 or 1, the
// largest that divides the pitch.
int unpack_alignment_for_pitch(int pitch);

}  // namespace swfplayer

#endif
