#include "gles2/swfplayer_bitmap_info_ogl.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/utility.h"
#include "gles2/swfplayer_gles2.h"
#include "gles2/swfplayer_render_handler_ogles.h"

namespace swfplayer {

bitmap_info_ogl_cache _bitmap_info_cache;
unsigned int m_video_texture = 0;

int unpack_alignment_for_pitch(int pitch) {
    if (pitch % 8 == 0) return 8;
    if (pitch % 4 == 0) return 4;
    if (pitch % 2 == 0) return 2;
    return 1;
}

namespace {

// A copy of the rows of src into a new image of its kind (null when the
// size is refused, which cannot happen for an image that exists).
template <class T>
T* copy_rows(const image::image_base* src, T* (*create)(int, int)) {
    T* im = create(src->m_width, src->m_height);
    if (im == nullptr) return nullptr;
    std::memcpy(im->m_data, src->m_data, static_cast<size_t>(src->m_height) * static_cast<size_t>(src->m_pitch));
    return im;
}

void set_texture_parameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

int bytes_per_pixel(int format) { return format == GL_RGBA ? 4 : format == GL_RGB ? 3 : 1; }

}  // namespace

bitmap_info_ogl::bitmap_info_ogl(bool listed)
    : m_texture_id(0)
    , m_alpha_texture_id(0)
    , m_width(0)
    , m_height(0)
    , m_texture_width(0)
    , m_texture_height(0)
    , m_suspended_image(nullptr)
    , m_format(0)
    , m_u_scale(1)
    , m_v_scale(1)
    , m_file_pos(-1)
    , m_tag_type(-1) {
    if (listed) _bitmap_info_cache.add(this);
}

bitmap_info_ogl::bitmap_info_ogl() : bitmap_info_ogl(true) {}

bitmap_info_ogl::bitmap_info_ogl(image::rgba* im) : bitmap_info_ogl() {
    TU_ASSERT(im != nullptr);
    m_suspended_image = copy_rows<image::rgba>(im, image::create_rgba);
    m_width = im->m_width;
    m_height = im->m_height;
}

bitmap_info_ogl::bitmap_info_ogl(image::rgb* im) : bitmap_info_ogl() {
    TU_ASSERT(im != nullptr);
    m_suspended_image = copy_rows<image::rgb>(im, image::create_rgb);
    m_width = im->m_width;
    m_height = im->m_height;
}

bitmap_info_ogl::bitmap_info_ogl(int width, int height, const unsigned char* alpha_bytes) : bitmap_info_ogl() {
    // Glyph images come from fonts in movies: a degenerate one is refused
    // (an empty bitmap that draws nothing), never an abort of the host.
    if (width <= 0 || height <= 0 || alpha_bytes == nullptr) {
        log_error("bitmap_info_ogl: alpha image %d x %d without pixels refused\n", width, height);
        return;
    }
    image::alpha* im = image::create_alpha(width, height);
    if (im == nullptr) return;
    std::memcpy(im->m_data, alpha_bytes, static_cast<size_t>(height) * static_cast<size_t>(im->m_pitch));
    m_suspended_image = im;
    m_width = width;
    m_height = height;
}

bitmap_info_ogl::bitmap_info_ogl(image::etc* im) : bitmap_info_ogl(false) {
    TU_ASSERT(im != nullptr);
    image::etc* own = new image::etc(im->m_width, im->m_height);
    own->m_data = im->m_data;
    own->m_data_size = im->m_data_size;
    own->m_orig_width = im->m_orig_width;
    own->m_orig_height = im->m_orig_height;
    own->m_alpha = im->m_alpha;
    im->m_data = nullptr;
    im->m_data_size = 0;
    im->m_alpha = nullptr;
    m_suspended_image = own;
    m_width = im->m_width;
    m_height = im->m_height;
}

bitmap_info_ogl::~bitmap_info_ogl() {
    clear();
    delete m_suspended_image;
    m_suspended_image = nullptr;
    _bitmap_info_cache.remove(this);
}

unsigned char* bitmap_info_ogl::get_data() const { return m_suspended_image ? m_suspended_image->m_data : nullptr; }

int bitmap_info_ogl::get_bpp() const {
    if (m_suspended_image == nullptr) return 0;
    switch (m_suspended_image->m_type) {
        case image::image_base::RGB:
            return 3;
        case image::image_base::RGBA:
            return 4;
        case image::image_base::ALPHA:
            return 1;
        default:
            return 0;
    }
}

void bitmap_info_ogl::set_data(image::image_base* im) {
    if (im == nullptr) return;
    m_width = im->m_width;
    m_height = im->m_height;
    if (im != m_suspended_image) delete m_suspended_image;
    m_suspended_image = im;
}

void bitmap_info_ogl::clear() {
    // A new texture may get the same name: the handler binds afresh.
    if (m_texture_id != 0) render_handler_ogles::forget_bound_bitmap();
    if (m_texture_id != 0) glDeleteTextures(1, &m_texture_id);
    if (m_alpha_texture_id != 0) glDeleteTextures(1, &m_alpha_texture_id);
    m_texture_id = 0;
    m_alpha_texture_id = 0;
}

void bitmap_info_ogl::upload() {
    image::image_base* im = m_suspended_image;
    // The upload is the driver's work over every texel of the texture,
    // counted before it is queued; refused (the budget spent), the bitmap
    // stays unloaded and draws nothing.
    const double texels = double(p2(im->m_width)) * p2(im->m_height) +
                          (im->m_type == image::image_base::ETC && static_cast<image::etc*>(im)->m_alpha != nullptr
                               ? double(static_cast<image::etc*>(im)->m_alpha->m_width) *
                                     static_cast<image::etc*>(im)->m_alpha->m_height
                               : 0.0);
    if (!driver_texels_may_queue(texels)) return;
    glGenTextures(1, &m_texture_id);
    glBindTexture(GL_TEXTURE_2D, m_texture_id);
    set_texture_parameters();
    m_u_scale = 1;
    m_v_scale = 1;
    m_width = m_texture_width = im->m_width;
    m_height = m_texture_height = im->m_height;
    m_format = GL_RGBA;
    switch (im->m_type) {
        case image::image_base::RGB:
        case image::image_base::RGBA: {
            if (im->m_type == image::image_base::RGB) m_format = GL_RGB;
            const int p2w = p2(im->m_width);
            const int p2h = p2(im->m_height);
            if (p2w == im->m_width && p2h == im->m_height) {
                // Rows without padding read at any alignment; an RGB row
                // padded to 4 bytes (a width of 1 or 2) needs its pitch's.
                const bool tight = im->m_pitch == im->m_width * bytes_per_pixel(m_format);
                glPixelStorei(GL_UNPACK_ALIGNMENT, tight ? 2 : unpack_alignment_for_pitch(im->m_pitch));
                glTexImage2D(GL_TEXTURE_2D, 0, m_format, im->m_width, im->m_height, 0, m_format, GL_UNSIGNED_BYTE,  // driver: counted by driver_texels_may_queue
                             im->m_data);
            } else {
                glPixelStorei(GL_UNPACK_ALIGNMENT, unpack_alignment_for_pitch(im->m_pitch));
                m_texture_width = p2w;
                m_texture_height = p2h;
                glTexImage2D(GL_TEXTURE_2D, 0, m_format, p2w, p2h, 0, m_format, GL_UNSIGNED_BYTE, nullptr);  // driver: counted by driver_texels_may_queue
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, im->m_width, im->m_height, m_format, GL_UNSIGNED_BYTE,  // driver: counted by driver_texels_may_queue
                                im->m_data);
                m_u_scale = static_cast<float>(im->m_width) / static_cast<float>(p2w);
                m_v_scale = static_cast<float>(im->m_height) / static_cast<float>(p2h);
            }
            break;
        }
        case image::image_base::ALPHA:
            // Rows of exactly the width: a narrow glyph (3, 5, 7 pixels)
            // would be read at the previous upload's alignment otherwise,
            // past the end of each row.
            m_format = GL_ALPHA;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, im->m_width, im->m_height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,  // driver: counted by driver_texels_may_queue
                         im->m_data);
            break;
        case image::image_base::ETC: {
            // The colour plane keeps its texture name without storage (no
            // compressed upload); the alpha plane is a texture of its own.
            m_format = GL_RGB;
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            image::etc* e = static_cast<image::etc*>(im);
            if (e->m_alpha != nullptr) {
                glGenTextures(1, &m_alpha_texture_id);
                glBindTexture(GL_TEXTURE_2D, m_alpha_texture_id);
                set_texture_parameters();
                glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, e->m_alpha->m_width, e->m_alpha->m_height, 0, GL_ALPHA,  // driver: counted by driver_texels_may_queue
                             GL_UNSIGNED_BYTE, e->m_alpha->m_data);
            }
            break;
        }
    }
    delete m_suspended_image;
    m_suspended_image = nullptr;
}

void bitmap_info_ogl::layout(unsigned int /*program*/) {
    if (m_texture_id == 0) {
        if (m_suspended_image == nullptr) return;
        upload();
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture_id);
    if (m_alpha_texture_id != 0) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_alpha_texture_id);
        glUniform1i(render_handler_ogles::uAlphaTextureSlot, 1);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(render_handler_ogles::uHasAlphaTexture, 1);
    } else {
        glUniform1i(render_handler_ogles::uHasAlphaTexture, 0);
    }
    render_handler_ogles::check_gl_error("layout", __LINE__);
    glUniform1i(render_handler_ogles::uTextureSlot, 0);
    render_handler_ogles::check_gl_error("layout", __LINE__);
}

void bitmap_info_ogl::activate() {
    TU_ASSERT(m_texture_id != 0);
    // ES 2 has no texture enable: binding is all there is to do.
    glBindTexture(GL_TEXTURE_2D, m_texture_id);
}

void bitmap_info_ogl_cache::remove(bitmap_info_ogl* bi) {
    for (int i = 0; i < m_list.size(); i++) {
        if (m_list[i] == bi) {
            m_list.remove(i);
            return;
        }
    }
}

void bitmap_info_ogl_cache::clear_shader() {
    log_msg("[clear_shader number is %d]", m_list.size());
    for (int i = 0; i < m_list.size(); i++) m_list[i]->clear();
    m_video_texture = 0;
}

}  // namespace swfplayer
