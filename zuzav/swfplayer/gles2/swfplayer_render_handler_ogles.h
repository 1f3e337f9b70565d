#ifndef ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_RENDER_HANDLER_OGLES_H
#define ZUZAV_SWFPLAYER_GLES2_SWFPLAYER_RENDER_HANDLER_OGLES_H

// The render handler over OpenGL ES 2.0: meshes and line strips in solid
// colour or textured by a bitmap, bitmaps and video frames, colour
// transforms in the fragment shader, nested masks in the stencil buffer.
// Two programs (solid colour, texture) shared by every handler of the
// process; they belong to the one GL context.
//
// Coordinates arrive in twips as signed 16-bit pairs and are transformed
// on the GPU by the current SWF matrix ("u_MVPMatrix") and then by the
// matrix given to begin_display ("Projection"). Bitmap and gradient
// fills get their texture coordinates on the GPU too, from the position
// by the fill's matrix. Uniforms, bound textures and the blend function
// are sent only when they differ from the previous draw of the frame.
//
// Hosts use gles2/swfplayer_gles2.h; this header is the
// handler's own and its tests'.

#include "gles2/swfplayer_gles2.h"
#include "reader/swfplayer_render.h"
#include "reader/swfplayer_types.h"

namespace swfplayer {

class render_handler_ogles : public render_handler {
public:
    enum { PROGRAM_NONE = -111000 };

    struct fill_style {
        enum mode { INVALID = 0, COLOR = 1, BITMAP_WRAP = 2, BITMAP_CLAMP = 3 };

        fill_style();
        void set_color(rgba color);
        void disable() { m_mode = INVALID; }
        void set_bitmap(bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm, const cxform& cx);
        // Makes the style's program current and sets its colour or texture.
        // False when nothing can be drawn with it.
        bool apply();
        // Texture coordinates from the position by the style's matrix
        // (m_pS, m_pT, set by apply), computed by the texture program.
        void applyTexture() const;
        bool needs_second_pass() const;
        void apply_first_pass() const;
        void apply_second_pass() const;
        void apply_thrid_pass(rgba color) const;
        void cleanup_pass() const;

        int m_mode;
        rgba m_color;
        bitmap_info* m_bitmap_info;
        matrix m_bitmap_matrix;
        cxform m_bitmap_color_transform;
        bool m_has_nonzero_bitmap_additive_color;
        float m_width;
        float m_pS[4];
        float m_pT[4];
    };

    render_handler_ogles();
    ~render_handler_ogles() override;

    bitmap_info* create_bitmap_info_empty() override;
    bitmap_info* create_bitmap_info_alpha(int width, int height, unsigned char* data) override;
    bitmap_info* create_bitmap_info_rgb(image::rgb* im) override;
    bitmap_info* create_bitmap_info_rgba(image::rgba* im) override;
    bitmap_info* create_bitmap_info_etc(image::etc* im) override;
    void update_bitmap_info(bitmap_info* bi, image::image_base* im) override;
    void begin_display(float* mvp, rgba background, int viewport_x0, int viewport_y0, int viewport_width,
                       int viewport_height, float x0, float x1, float y0, float y1) override;
    void end_display() override;
    void set_matrix(const matrix& m) override { m_current_matrix = m; }
    void set_cxform(const cxform& cx) override { m_current_cxform = cx; }
    void draw_mesh_strip(const void* coords, int vertex_count) override;
    void draw_triangle_list(const void* coords, int vertex_count) override;
    void draw_line_strip(const void* coords, int vertex_count) override;
    void fill_style_disable(int fill_side) override;
    void fill_style_color(int fill_side, const rgba& color) override;
    void fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm,
                           bitmap_blend_mode bm) override;
    void line_style_disable() override;
    void line_style_color(rgba color) override;
    void line_style_width(float width) override;
    void draw_bitmap(const matrix& m, bitmap_info* bi, const rect& coords, const rect& uv, rgba color) override;
    void draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds,
                    const rgba& color) override;
    void set_antialiased(bool enable) override { m_enable_antialias = enable; }
    bool test_stencil_buffer(const rect& bound, unsigned char value) override;
    void begin_submit_mask() override;
    void end_submit_mask() override;
    void disable_mask() override;
    void set_ccScale(float scale) override { m_ccScale = scale; }
    void reload_shader() override;
    void clear_shader() override;
    bool is_visible(const rect& bound) override;
    void open() override {}
    // Around GL drawing by others within a frame: restores the blend
    // function its draws leave, and sends everything again on the next
    // draw.
    void resetProgram() override;
    // A bitmap's textures are going: the next bitmap draw binds again.
    static void forget_bound_bitmap();

    // Prints "OpenGL error 0x%04X in %s %d\n" to standard output when GL
    // has an error to report.
    static void check_gl_error(const char* where, int line);

    // Shared by every handler of the process.
    static unsigned int m_ColorProgram;
    static unsigned int m_TextureProgram;
    static int m_currentProgram;
    static int uColorSlot;
    static int projectionUniformC;
    static int modelviewUniformC;
    static int uTextureSlot;
    static int uAlphaTextureSlot;
    static int uHasAlphaTexture;
    static int projectionUniformT;
    static int modelviewUniformT;
    static int uTextureCxform;
    static int uTextureScale;
    static int uTexgenS;
    static int uTexgenT;
    static int uTexgen;
    static float* matrixProject;
    static int s_mask_level;
    static int m_mask_level;

    // The four shader sources (the tests swap one for a broken text).
    static const char* ColorVertexShader;
    static const char* ColorFragmentShader;
    static const char* TextureVertexShader;
    static const char* TextureFragmentShader;

    float m_gl_line_width;
    bool m_enable_antialias;
    float m_ccScale;
    float m_display_width;
    float m_display_height;
    matrix m_current_matrix;
    cxform m_current_cxform;
    fill_style m_current_styles[3];

    static void useProgram(unsigned int program);
    static void ApplyOrtho(const float* m);
    static void ApplyMatrix(const matrix& m);
    static void ApplyColor(const rgba& c);

private:
    enum { LEFT_STYLE = 0, RIGHT_STYLE = 1, LINE_STYLE = 2 };

    void draw_mesh_primitive(unsigned int primitive, const void* coords, int vertex_count);
    // Whether a draw of the vertices (x, y shorts) under the matrix may be
    // queued: the share of the display their box covers, asked of the gate.
    bool may_draw(const short* coords, int vertex_count, const matrix& m) const;
    void setGlLineWidth(float width);
    void redrawStencil();
    // 0 (logged) when a shader does not compile or the program does not link.
    static unsigned int BuildProgram(int kind);
    static unsigned int BuildShader(const char* source, unsigned int type);
};

}  // namespace swfplayer

#endif
