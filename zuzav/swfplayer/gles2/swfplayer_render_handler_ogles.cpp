#include "gles2/swfplayer_render_handler_ogles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/image.h"
#include "base/swfplayer_log.h"
#include "base/utility.h"
#include "gles2/swfplayer_bitmap_info_ogl.h"

namespace swfplayer {

unsigned int render_handler_ogles::m_ColorProgram = 0;
unsigned int render_handler_ogles::m_TextureProgram = 0;
int render_handler_ogles::m_currentProgram = render_handler_ogles::PROGRAM_NONE;
int render_handler_ogles::uColorSlot = -1;
int render_handler_ogles::projectionUniformC = -1;
int render_handler_ogles::modelviewUniformC = -1;
int render_handler_ogles::uTextureSlot = -1;
int render_handler_ogles::uAlphaTextureSlot = -1;
int render_handler_ogles::uHasAlphaTexture = -1;
int render_handler_ogles::projectionUniformT = -1;
int render_handler_ogles::modelviewUniformT = -1;
int render_handler_ogles::uTextureCxform = -1;
int render_handler_ogles::uTextureScale = -1;
int render_handler_ogles::uTexgenS = -1;
int render_handler_ogles::uTexgenT = -1;
int render_handler_ogles::uTexgen = -1;
float* render_handler_ogles::matrixProject = nullptr;
int render_handler_ogles::s_mask_level = 0;
int render_handler_ogles::m_mask_level = 0;

// clang-format off
const char* render_handler_ogles::ColorVertexShader =
    "attribute vec4 a_position; uniform mat4 Projection; uniform mat4 u_MVPMatrix; void main(void) { gl_Position = Projection * u_MVPMatrix * a_position; }";
// clang-format on
const char* render_handler_ogles::ColorFragmentShader =
    "uniform lowp vec4 u_color; void main(void) { gl_FragColor = u_color; }";
const char* render_handler_ogles::TextureVertexShader =
    "attribute vec4 a_position; attribute vec2 a_texCoord; uniform mat4 Projection; uniform mat4 u_MVPMatrix; "
    "varying highp vec2 v_texCoord; uniform highp vec4 u_tex_scale; uniform highp vec4 u_texgen_s; uniform highp "
    "vec4 u_texgen_t; uniform highp float u_texgen; void main(void) { highp vec2 uv = u_texgen > 0.5 ? "
    "vec2(dot(u_texgen_s, a_position), dot(u_texgen_t, a_position)) : a_texCoord; highp vec2 coord = "
    "uv*vec2(u_tex_scale.xy); highp float x_inac = 0.5/u_tex_scale.b; highp float y_inac = "
    "0.5/u_tex_scale.a; if(coord.x>0.5) { x_inac = -x_inac; } if(coord.y>0.5) { y_inac = -y_inac; } coord.x += "
    "x_inac; coord.y += y_inac; v_texCoord = coord; gl_Position = Projection * u_MVPMatrix * a_position; }";
const char* render_handler_ogles::TextureFragmentShader =
    "varying highp vec2 v_texCoord; uniform sampler2D u_texture; uniform sampler2D u_alpha_texture; uniform int "
    "u_has_alpha; uniform highp mat3 u_color; highp vec4 textureColor() { highp vec4 ret = texture2D(u_texture, "
    "v_texCoord); if(u_has_alpha==0) return ret; highp vec4 alpha = texture2D(u_alpha_texture,v_texCoord); ret.a= "
    "alpha.a; return ret; } void main(void) { if(u_color[2][2]==0.0) { gl_FragColor =textureColor(); }else{ highp "
    "vec4 color = textureColor(); highp float alpha = color.a; color.a = "
    "clamp(color.a*u_color[1][0]+u_color[2][1],0.0,1.0); color.r = "
    "clamp(color.r*u_color[0][0]/alpha+u_color[1][1],0.0,1.0)*color.a; color.g = "
    "clamp(color.g*u_color[0][1]/alpha+u_color[1][2],0.0,1.0)*color.a; color.b = "
    "clamp(color.b*u_color[0][2]/alpha+u_color[2][0],0.0,1.0)*color.a; gl_FragColor = color; } }";

namespace {

enum { ATTRIB_POSITION = 0, ATTRIB_UNUSED = 1, ATTRIB_TEXCOORD = 2 };
enum { PROGRAM_COLOR = 1, PROGRAM_TEXTURE = 2 };

const short pos_coords[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

// What the handler last gave GL within a frame, so that a draw sends
// only what differs from the draw before it: hundreds of shapes a frame
// otherwise repeat the same uploads, binds and blend changes. Forgotten
// at every frame's start, on a program reload, after the stencil redraw
// and when the host says it changed GL state (resetProgram).
struct draw_state {
    enum { COLOR_SLOT = 0, TEXTURE_SLOT = 1 };
    enum blend_mode { BLEND_HOST = 0, BLEND_STRAIGHT = 1, BLEND_PREMULTIPLIED = 2 };

    bool matrix_known[2];
    float matrix[2][6];
    bool projection_known[2];
    float projection[2][16];
    bool color_known;
    float color[4];
    bool cxform_known;
    float cxform[9];
    bool texgen_known;
    float texgen[9];  // s, t, then on (1) or off (0)
    // The texture program's bitmap (its textures bound, its scale set).
    const bitmap_info_ogl* bitmap;
    unsigned int bitmap_texture;
    int bitmap_wrap;
    bool texcoord_array;
    // The blend function the last draw left: the host's until a bitmap
    // draw needs its own.
    int blend;

    void forget() {
        matrix_known[0] = matrix_known[1] = false;
        projection_known[0] = projection_known[1] = false;
        color_known = false;
        cxform_known = false;
        texgen_known = false;
        forget_bitmap();
    }
    void forget_bitmap() {
        bitmap = nullptr;
        bitmap_texture = 0;
        bitmap_wrap = 0;
    }
};

draw_state s_state = {};

// Sends v to a uniform through upload unless the cache already holds it.
template <int N, class Upload>
void upload_if_changed(bool* known, float* cached, const float* v, Upload upload) {
    if (*known && std::memcmp(cached, v, sizeof(float) * N) == 0) return;
    std::memcpy(cached, v, sizeof(float) * N);
    *known = true;
    upload();
}

void set_blend(int mode) {
    if (s_state.blend == mode) return;
    s_state.blend = mode;
    if (mode == draw_state::BLEND_PREMULTIPLIED) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// Solid draws blend as the host set it up, or straight alpha once a
// bitmap draw changed it.
void use_straight_blend() {
    if (s_state.blend == draw_state::BLEND_PREMULTIPLIED) set_blend(draw_state::BLEND_STRAIGHT);
}

void set_cxform_uniform(const float v[9]) {
    upload_if_changed<9>(&s_state.cxform_known, s_state.cxform, v,
                         [&] { glUniformMatrix3fv(render_handler_ogles::uTextureCxform, 1, GL_FALSE, v); });
}

// Texture coordinates of the next texture-program draw: computed from
// the position by (s, t) when generated, else read from the coordinate
// array.
void set_texgen(const float* s, const float* t, bool on) {
    const float v[9] = {s ? s[0] : 0, s ? s[1] : 0, s ? s[2] : 0, s ? s[3] : 0, t ? t[0] : 0,
                        t ? t[1] : 0, t ? t[2] : 0, t ? t[3] : 0, on ? 1.0f : 0.0f};
    upload_if_changed<9>(&s_state.texgen_known, s_state.texgen, v, [&] {
        if (on) {
            glUniform4fv(render_handler_ogles::uTexgenS, 1, v);
            glUniform4fv(render_handler_ogles::uTexgenT, 1, v + 4);
        }
        glUniform1f(render_handler_ogles::uTexgen, v[8]);
    });
    if (s_state.texcoord_array == !on) return;
    s_state.texcoord_array = !on;
    if (on) {
        glDisableVertexAttribArray(ATTRIB_TEXCOORD);
    } else {
        glEnableVertexAttribArray(ATTRIB_TEXCOORD);
    }
}

// The bitmap behind a style or a draw, when this handler made it.
bitmap_info_ogl* own_bitmap(bitmap_info* bi) { return dynamic_cast<bitmap_info_ogl*>(bi); }

bool programs_exist() {
    return render_handler_ogles::m_ColorProgram != 0 && render_handler_ogles::m_TextureProgram != 0;
}

void set_tex_scale(const bitmap_info_ogl* bi) {
    // Set for each bitmap bound, which binding caches.
    glUniform4f(render_handler_ogles::uTextureScale, bi->m_u_scale, bi->m_v_scale,
                static_cast<float>(bi->m_texture_width), static_cast<float>(bi->m_texture_height));
}

// Binds the bitmap's textures (uploading pending pixels) with the
// texture program current; false when it has no texture to draw with
// (dropped and waiting for its pixels, or empty).
bool bind_bitmap(bitmap_info_ogl* bi) {
    if (s_state.bitmap == bi && bi->m_texture_id != 0 && s_state.bitmap_texture == bi->m_texture_id) return true;
    s_state.forget_bitmap();
    bi->layout(static_cast<unsigned int>(render_handler_ogles::m_currentProgram));
    if (bi->m_texture_id == 0) return false;
    set_tex_scale(bi);
    s_state.bitmap = bi;
    s_state.bitmap_texture = bi->m_texture_id;
    return true;
}

void corner_vertices(const rect& r, short out[8]) {
    const short x0 = static_cast<short>(fchop(r.x_min));
    const short x1 = static_cast<short>(fchop(r.x_max));
    const short y0 = static_cast<short>(fchop(r.y_min));
    const short y1 = static_cast<short>(fchop(r.y_max));
    const short v[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    for (int i = 0; i < 8; i++) out[i] = v[i];
}

}  // namespace

render_handler* create_render_handler_ogles() { return new render_handler_ogles(); }

namespace {
draw_gate s_drawGate = nullptr;
}  // namespace

void set_render_handler_ogles_draw_gate(draw_gate gate) { s_drawGate = gate; }

// The target's size in pixels, read at each display's start (a render
// texture's, or the screen's).
namespace {
double s_target_width = 1;
double s_target_height = 1;
}  // namespace

namespace {

raster_rule s_rasterRule;

// What a primitive in movie coordinates makes the rasteriser work on the
// target, through the matrix given and the display's projection, as a
// share of the target (the engine's rule, raster_rule; a corner behind the
// eye, or one that cannot be measured, the most a triangle comes to; the
// whole target each while no rule is set).
class coverage {
public:
    coverage(const matrix& m, const float* projection, double display_width, double display_height)
        : m_m(m), m_p(projection) {
        if (m_p == nullptr) {
            // No projection: the display is the target.
            m_ax = 2 / (display_width > 0 ? display_width : 1);
            m_ay = 2 / (display_height > 0 ? display_height : 1);
        }
    }

    // A point on the target, in normalised device coordinates.
    bool project(double x, double y, double* sx, double* sy) const {
        const double X = m_m.m[0][0] * x + m_m.m[0][1] * y + m_m.m[0][2];
        const double Y = m_m.m[1][0] * x + m_m.m[1][1] * y + m_m.m[1][2];
        if (m_p == nullptr) {
            *sx = X * m_ax;
            *sy = Y * m_ay;
            return true;
        }
        const double w = m_p[3] * X + m_p[7] * Y + m_p[15];
        if (!(w > 0)) return false;
        *sx = (m_p[0] * X + m_p[4] * Y + m_p[12]) / w;
        *sy = (m_p[1] * X + m_p[5] * Y + m_p[13]) / w;
        return true;
    }

    double triangle(const short* a, const short* b, const short* c) const {
        if (s_rasterRule.triangle == nullptr) return whole();
        double corners[6];
        if (!project(a[0], a[1], &corners[0], &corners[1]) || !project(b[0], b[1], &corners[2], &corners[3]) ||
            !project(c[0], c[1], &corners[4], &corners[5]))
            return whole();
        return s_rasterRule.triangle(corners, s_target_width, s_target_height);
    }

    // A segment as wide as the width (target pixels) given.
    double segment(const short* a, const short* b, double width) const {
        if (s_rasterRule.segment == nullptr) return whole();
        double ends[4];
        if (!project(a[0], a[1], &ends[0], &ends[1]) || !project(b[0], b[1], &ends[2], &ends[3])) return whole();
        return s_rasterRule.segment(ends, width, s_target_width, s_target_height);
    }

private:
    static double whole() { return s_rasterRule.whole ? s_rasterRule.whole(s_target_width, s_target_height) : 1; }

    const matrix& m_m;
    const float* m_p;
    double m_ax = 1, m_ay = 1;
};

// Counts primitives from the first: how many may be queued in the next
// piece. A piece ends once it covers a few targets, and the gate is asked
// for it whole: a draw of many primitives is queued in pieces, the gate
// looking at the budget between them; 0 once the gate says no.
const double kPieceShare = 4;

template <class Share>
int piece_fitting(int first, int count, Share share_of) {
    // Nothing counted: the draw is one piece.
    if (s_drawGate == nullptr) return count - first;
    double share = 0;
    int n = 0;
    while (first + n < count && share < kPieceShare) share += share_of(first + n++);
    if (n == 0) return 0;
    return s_drawGate == nullptr || s_drawGate(share) ? n : 0;
}

}  // namespace

void set_render_handler_ogles_raster_rule(const raster_rule& rule) { s_rasterRule = rule; }

bool render_handler_ogles::may_draw(const short* coords, int vertex_count, const matrix& m) const {
    if (s_drawGate == nullptr) return true;
    // A rectangle (a bitmap's, a video's): its two triangles.
    const coverage on(m, matrixProject, m_display_width, m_display_height);
    double share = 0;
    for (int i = 0; i + 2 < vertex_count; ++i) share += on.triangle(coords + 2 * i, coords + 2 * i + 2, coords + 2 * i + 4);
    return s_drawGate(share);
}

bool driver_texels_may_queue(double texels) {
    if (s_drawGate == nullptr || !(texels > 0)) return true;
    return s_drawGate(texels / (s_target_width * s_target_height));
}

bool driver_target_may_queue() { return s_drawGate == nullptr || s_drawGate(1); }

bool render_handler_ogles_can_draw() { return programs_exist(); }

void render_handler_ogles::check_gl_error(const char* where, int line) {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s %d\n", error, where, line);
        std::fflush(stdout);
    }
}

// Styles.

render_handler_ogles::fill_style::fill_style()
    : m_mode(INVALID)
    , m_color(255, 255, 255, 255)
    , m_bitmap_info(nullptr)
    , m_has_nonzero_bitmap_additive_color(false)
    , m_width(0)
    , m_pS{0, 0, 0, 0}
    , m_pT{0, 0, 0, 0} {}

void render_handler_ogles::fill_style::set_color(rgba color) {
    m_mode = COLOR;
    m_color = color;
}

void render_handler_ogles::fill_style::set_bitmap(bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm,
                                                  const cxform& cx) {
    m_mode = wm != WRAP_REPEAT ? BITMAP_CLAMP : BITMAP_WRAP;
    m_bitmap_info = bi;
    m_bitmap_matrix = m;
    m_bitmap_color_transform = cx;
    m_bitmap_color_transform.clamp();
    const cxform& c = m_bitmap_color_transform;
    m_color = rgba(static_cast<unsigned char>(c.m[0][0] * 255.0f), static_cast<unsigned char>(c.m[1][0] * 255.0f),
                   static_cast<unsigned char>(c.m[2][0] * 255.0f), static_cast<unsigned char>(c.m[3][0] * 255.0f));
    m_has_nonzero_bitmap_additive_color = !(c.m[0][0] == 1 && c.m[1][0] == 1 && c.m[2][0] == 1 && c.m[3][0] == 1 &&
                                            c.m[0][1] == 0 && c.m[1][1] == 0 && c.m[2][1] == 0 && c.m[3][1] == 0);
}

bool render_handler_ogles::fill_style::apply() {
    if (m_mode == INVALID) return false;
    if (m_mode == COLOR || m_bitmap_info == nullptr) {
        useProgram(m_ColorProgram);
        ApplyColor(m_color);
        use_straight_blend();
        return true;
    }
    bitmap_info_ogl* bi = own_bitmap(m_bitmap_info);
    if (bi == nullptr) return false;
    useProgram(m_TextureProgram);
    if (!bind_bitmap(bi)) return false;
    const GLint wrap = m_mode == BITMAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    if (s_state.bitmap_wrap != wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        s_state.bitmap_wrap = wrap;
    }
    const float w = static_cast<float>(bi->get_width());
    const float h = static_cast<float>(bi->get_height());
    const matrix& m = m_bitmap_matrix;
    float* s = m_pS;
    float* t = m_pT;
    s[0] = m.m[0][0] / w;
    s[1] = m.m[0][1] / w;
    s[2] = 0;
    s[3] = m.m[0][2] / w;
    t[0] = m.m[1][0] / h;
    t[1] = m.m[1][1] / h;
    t[2] = 0;
    t[3] = m.m[1][2] / h;
    return true;
}

void render_handler_ogles::fill_style::applyTexture() const {
    set_texgen(m_pS, m_pT, true);
    check_gl_error("applyTexture", __LINE__);
}

bool render_handler_ogles::fill_style::needs_second_pass() const {
    return (m_mode == BITMAP_WRAP || m_mode == BITMAP_CLAMP) && m_has_nonzero_bitmap_additive_color;
}

void render_handler_ogles::fill_style::apply_first_pass() const {
    const float plain[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    set_cxform_uniform(plain);
    set_blend(draw_state::BLEND_PREMULTIPLIED);
}

void render_handler_ogles::fill_style::apply_second_pass() const {
    const cxform& c = m_bitmap_color_transform;
    const float transform[9] = {c.m[0][0],          c.m[1][0],          c.m[2][0],
                                c.m[3][0],          c.m[0][1] / 255.0f, c.m[1][1] / 255.0f,
                                c.m[2][1] / 255.0f, c.m[3][1] / 255.0f, 1};
    set_cxform_uniform(transform);
    set_blend(draw_state::BLEND_PREMULTIPLIED);
    check_gl_error("apply_second_pass", __LINE__);
}

void render_handler_ogles::fill_style::apply_thrid_pass(rgba color) const {
    const float tint[9] = {0, 0, 0, color.a / 255.0f, color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 0, 1};
    set_cxform_uniform(tint);
    set_blend(draw_state::BLEND_PREMULTIPLIED);
}

// The straight blend comes back with the next solid draw or at the
// frame's end, not after each bitmap draw.
void render_handler_ogles::fill_style::cleanup_pass() const {}

// Construction and programs.

render_handler_ogles::render_handler_ogles()
    : m_gl_line_width(0), m_enable_antialias(false), m_ccScale(1), m_display_width(0), m_display_height(0) {
    if (m_ColorProgram == 0) reload_shader();
}

render_handler_ogles::~render_handler_ogles() { clear_shader(); }

unsigned int render_handler_ogles::BuildShader(const char* source, unsigned int type) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    // A compile (and a link) is charged a fixed unit, one redraw of the
    // target, to the budget that runs; charged, never refused, since the
    // programs are shared by every movie that draws after.
    static_cast<void>(driver_target_may_queue());
    glCompileShader(shader);  // driver: counted by driver_target_may_queue, a fixed unit
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        char info[256] = {0};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log_error("%s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned int render_handler_ogles::BuildProgram(int kind) {
    const bool texture = kind == PROGRAM_TEXTURE;
    const GLuint vertex = BuildShader(texture ? TextureVertexShader : ColorVertexShader, GL_VERTEX_SHADER);
    const GLuint fragment = BuildShader(texture ? TextureFragmentShader : ColorFragmentShader, GL_FRAGMENT_SHADER);
    if (vertex == 0 || fragment == 0) {
        // The specified end of the process would take the home screen
        // with it: drawing stays off instead.
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, ATTRIB_POSITION, "a_position");
    if (texture) glBindAttribLocation(program, ATTRIB_TEXCOORD, "a_texCoord");
    static_cast<void>(driver_target_may_queue());
    glLinkProgram(program);  // driver: counted by driver_target_may_queue, a fixed unit
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (linked == GL_FALSE) {
        char info[256] = {0};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log_error("%s", info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void render_handler_ogles::reload_shader() {
    log_msg("reload_shader");
    m_ColorProgram = BuildProgram(PROGRAM_COLOR);
    if (m_ColorProgram != 0) {
        uColorSlot = glGetUniformLocation(m_ColorProgram, "u_color");
        projectionUniformC = glGetUniformLocation(m_ColorProgram, "Projection");
        modelviewUniformC = glGetUniformLocation(m_ColorProgram, "u_MVPMatrix");
    }
    log_msg("reload_shader[m_ColorProgram=%d]", m_ColorProgram);
    check_gl_error("reload_shader", __LINE__);
    m_TextureProgram = BuildProgram(PROGRAM_TEXTURE);
    if (m_TextureProgram != 0) {
        uTextureSlot = glGetUniformLocation(m_TextureProgram, "u_texture");
        uAlphaTextureSlot = glGetUniformLocation(m_TextureProgram, "u_alpha_texture");
        uHasAlphaTexture = glGetUniformLocation(m_TextureProgram, "u_has_alpha");
        projectionUniformT = glGetUniformLocation(m_TextureProgram, "Projection");
        modelviewUniformT = glGetUniformLocation(m_TextureProgram, "u_MVPMatrix");
        uTextureCxform = glGetUniformLocation(m_TextureProgram, "u_color");
        uTextureScale = glGetUniformLocation(m_TextureProgram, "u_tex_scale");
        uTexgenS = glGetUniformLocation(m_TextureProgram, "u_texgen_s");
        uTexgenT = glGetUniformLocation(m_TextureProgram, "u_texgen_t");
        uTexgen = glGetUniformLocation(m_TextureProgram, "u_texgen");
    }
    check_gl_error("reload_shader", __LINE__);
    if (!programs_exist()) {
        // Half a pair draws nothing either: keep none, so that a later
        // handler or reload tries again.
        if (m_ColorProgram) glDeleteProgram(m_ColorProgram);
        if (m_TextureProgram) glDeleteProgram(m_TextureProgram);
        m_ColorProgram = m_TextureProgram = 0;
        log_error("render_handler_ogles: shaders unusable, drawing is off\n");
    }
    m_currentProgram = PROGRAM_NONE;
    s_state.forget();
}

void render_handler_ogles::clear_shader() {
    _bitmap_info_cache.clear_shader();
    if (m_ColorProgram != 0) {
        glDeleteProgram(m_TextureProgram);
        glDeleteProgram(m_ColorProgram);
        m_TextureProgram = 0;
        m_ColorProgram = 0;
    }
    m_currentProgram = PROGRAM_NONE;
    s_state.forget();
}

// Bitmaps.

bitmap_info* render_handler_ogles::create_bitmap_info_empty() { return TU_GC_NEW(bitmap_info_ogl, ()); }

bitmap_info* render_handler_ogles::create_bitmap_info_alpha(int width, int height, unsigned char* data) {
    return TU_GC_NEW(bitmap_info_ogl, (width, height, data));
}

bitmap_info* render_handler_ogles::create_bitmap_info_rgb(image::rgb* im) { return TU_GC_NEW(bitmap_info_ogl, (im)); }

bitmap_info* render_handler_ogles::create_bitmap_info_rgba(image::rgba* im) { return TU_GC_NEW(bitmap_info_ogl, (im)); }

bitmap_info* render_handler_ogles::create_bitmap_info_etc(image::etc* im) { return TU_GC_NEW(bitmap_info_ogl, (im)); }

void render_handler_ogles::update_bitmap_info(bitmap_info* bi, image::image_base* im) {
    bitmap_info_ogl* own = own_bitmap(bi);
    if (own == nullptr) {
        // Not one of ours: the image was handed over all the same.
        delete im;
        return;
    }
    own->set_data(im);
}

// Frame, programs and matrices.

void render_handler_ogles::begin_display(float* mvp, rgba /*background*/, int /*viewport_x0*/, int /*viewport_y0*/,
                                         int /*viewport_width*/, int /*viewport_height*/, float x0, float x1, float y0,
                                         float y1) {
    m_display_width = std::fabs(x1 - x0);
    m_display_height = std::fabs(y1 - y0);
    matrixProject = mvp;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    s_target_width = viewport[2] > 0 ? viewport[2] : 1;
    s_target_height = viewport[3] > 0 ? viewport[3] : 1;
    m_currentProgram = PROGRAM_NONE;
    // Not 0: a hairline (width 0) is then the first request of the frame
    // and must still reach GL instead of keeping another frame's width.
    m_gl_line_width = -1;
    s_state.forget();
    s_state.blend = draw_state::BLEND_HOST;
    glEnableVertexAttribArray(ATTRIB_UNUSED);
    glEnableVertexAttribArray(ATTRIB_POSITION);
    glEnableVertexAttribArray(ATTRIB_TEXCOORD);
    s_state.texcoord_array = true;
}

void render_handler_ogles::end_display() {
    // The host finds the blend function as the frame's documented end.
    if (s_state.blend == draw_state::BLEND_PREMULTIPLIED) set_blend(draw_state::BLEND_STRAIGHT);
    glDisableVertexAttribArray(ATTRIB_UNUSED);
    glDisableVertexAttribArray(ATTRIB_POSITION);
    glDisableVertexAttribArray(ATTRIB_TEXCOORD);
    s_state.texcoord_array = false;
}

void render_handler_ogles::resetProgram() {
    // Whoever draws next finds the blend function a bitmap draw leaves
    // behind it, as before the draws were cached.
    if (s_state.blend == draw_state::BLEND_PREMULTIPLIED) set_blend(draw_state::BLEND_STRAIGHT);
    m_currentProgram = PROGRAM_NONE;
    s_state.forget();
    s_state.blend = draw_state::BLEND_HOST;
}

void render_handler_ogles::forget_bound_bitmap() { s_state.forget_bitmap(); }

void render_handler_ogles::useProgram(unsigned int program) {
    if (static_cast<int>(program) == m_currentProgram) return;
    m_currentProgram = static_cast<int>(program);
    glUseProgram(program);
    ApplyOrtho(matrixProject);
    check_gl_error("useProgram", __LINE__);
}

void render_handler_ogles::ApplyOrtho(const float* m) {
    static const float flip_z[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    const bool color = static_cast<unsigned int>(m_currentProgram) == m_ColorProgram;
    const int slot = color ? projectionUniformC : projectionUniformT;
    const float* v = m ? m : flip_z;
    const int k = color ? draw_state::COLOR_SLOT : draw_state::TEXTURE_SLOT;
    upload_if_changed<16>(&s_state.projection_known[k], s_state.projection[k], v,
                          [&] { glUniformMatrix4fv(slot, 1, GL_FALSE, v); });
    check_gl_error("ApplyOrtho", __LINE__);
}

void render_handler_ogles::ApplyMatrix(const matrix& m) {
    const bool color = static_cast<unsigned int>(m_currentProgram) == m_ColorProgram;
    const int k = color ? draw_state::COLOR_SLOT : draw_state::TEXTURE_SLOT;
    const float key[6] = {m.m[0][0], m.m[1][0], m.m[0][1], m.m[1][1], m.m[0][2], m.m[1][2]};
    upload_if_changed<6>(&s_state.matrix_known[k], s_state.matrix[k], key, [&] {
        const float mat[16] = {m.m[0][0], m.m[1][0], 0, 0, m.m[0][1], m.m[1][1], 0, 0,
                               0,         0,         1, 0, m.m[0][2], m.m[1][2], 0, 1};
        glUniformMatrix4fv(color ? modelviewUniformC : modelviewUniformT, 1, GL_FALSE, mat);
    });
    check_gl_error("ApplyMatrix", __LINE__);
}

void render_handler_ogles::ApplyColor(const rgba& c) {
    float v[4] = {1, 1, 1, 1};
    if (s_mask_level == 0) {
        v[0] = c.r / 255.0f;
        v[1] = c.g / 255.0f;
        v[2] = c.b / 255.0f;
        v[3] = c.a / 255.0f;
    }
    upload_if_changed<4>(&s_state.color_known, s_state.color, v, [&] { glUniform4fv(uColorSlot, 1, v); });
    check_gl_error("ApplyColor", __LINE__);
}

// Styles as the player sets them.

void render_handler_ogles::fill_style_disable(int fill_side) {
    if (fill_side != LEFT_STYLE && fill_side != RIGHT_STYLE) return;
    m_current_styles[fill_side].disable();
}

void render_handler_ogles::fill_style_color(int fill_side, const rgba& color) {
    if (fill_side != LEFT_STYLE && fill_side != RIGHT_STYLE) return;
    m_current_styles[fill_side].set_color(m_current_cxform.transform(color));
}

void render_handler_ogles::fill_style_bitmap(int fill_side, bitmap_info* bi, const matrix& m, bitmap_wrap_mode wm,
                                             bitmap_blend_mode /*bm*/) {
    if (fill_side != LEFT_STYLE && fill_side != RIGHT_STYLE) return;
    m_current_styles[fill_side].set_bitmap(bi, m, wm, m_current_cxform);
}

void render_handler_ogles::line_style_disable() { m_current_styles[LINE_STYLE].disable(); }

void render_handler_ogles::line_style_color(rgba color) {
    m_current_styles[LINE_STYLE].set_color(m_current_cxform.transform(color));
}

void render_handler_ogles::line_style_width(float width) { m_current_styles[LINE_STYLE].m_width = width; }

// Drawing.

void render_handler_ogles::draw_mesh_strip(const void* coords, int vertex_count) {
    draw_mesh_primitive(GL_TRIANGLE_STRIP, coords, vertex_count);
}

void render_handler_ogles::draw_triangle_list(const void* coords, int vertex_count) {
    draw_mesh_primitive(GL_TRIANGLES, coords, vertex_count);
}

void render_handler_ogles::draw_mesh_primitive(unsigned int primitive, const void* coords, int vertex_count) {
    if (!programs_exist() || coords == nullptr || vertex_count <= 0) return;
    fill_style& style = m_current_styles[LEFT_STYLE];
    if (!style.apply()) return;
    ApplyMatrix(m_current_matrix);
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0, coords);
    check_gl_error("draw_mesh_primitive", __LINE__);
    const bool color = static_cast<unsigned int>(m_currentProgram) == m_ColorProgram;
    if (!color) {
        style.applyTexture();
        if (style.needs_second_pass()) {
            style.apply_second_pass();
        } else {
            style.apply_first_pass();
        }
    }
    // Each triangle counted by itself before it is queued (a movie can lay
    // thousands over the whole display); many displays of them are queued
    // in pieces, the budget looked at between them.
    const short* v = static_cast<const short*>(coords);
    const bool strip = primitive == GL_TRIANGLE_STRIP;
    const int triangles = strip ? vertex_count - 2 : vertex_count / 3;
    const coverage on(m_current_matrix, matrixProject, m_display_width, m_display_height);
    for (int done = 0; done < triangles;) {
        const int piece = piece_fitting(done, triangles, [&](int i) {
            const short* a = v + 2 * (strip ? i : 3 * i);
            return on.triangle(a, a + 2, a + 4);
        });
        if (piece == 0) break;
        if (strip) {
            glDrawArrays(GL_TRIANGLE_STRIP, done, piece + 2);  // driver: counted by piece_fitting, each triangle
        } else {
            glDrawArrays(GL_TRIANGLES, 3 * done, 3 * piece);  // driver: counted by piece_fitting, each triangle
        }
        done += piece;
    }
    if (!color) style.cleanup_pass();
    check_gl_error("draw_mesh_primitive", __LINE__);
}

void render_handler_ogles::setGlLineWidth(float width) {
    if (width == m_gl_line_width) return;
    m_gl_line_width = width;
    // State only: the lines drawn at this width are counted by it.
    glLineWidth(static_cast<float>(fchop(width < 1 ? 1 : width)));  // driver: state, counted by draw_line_strip
}

void render_handler_ogles::draw_line_strip(const void* coords, int vertex_count) {
    if (!programs_exist() || coords == nullptr || vertex_count <= 0) return;
    fill_style& style = m_current_styles[LINE_STYLE];
    if (style.m_mode != fill_style::COLOR || !style.apply()) return;
    const float scale = std::fabs(m_current_matrix.get_x_scale()) + std::fabs(m_current_matrix.get_y_scale());
    setGlLineWidth(style.m_width * scale / 2.0f / 20.0f * m_ccScale);
    check_gl_error("draw_line_strip", __LINE__);
    ApplyMatrix(m_current_matrix);
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0, coords);
    // Each segment counted by its length times the width the driver draws
    // it at (up to hundreds of pixels), before it is queued; a long line is
    // queued in pieces, the budget looked at between them.
    const float drawn = static_cast<float>(fchop(m_gl_line_width < 1 ? 1 : m_gl_line_width));
    const double width = drawn < 1 ? 1.0 : double(drawn);
    const short* v = static_cast<const short*>(coords);
    const coverage on(m_current_matrix, matrixProject, m_display_width, m_display_height);
    const int segments = vertex_count - 1;
    for (int done = 0; done < segments;) {
        const int piece = piece_fitting(done, segments, [&](int i) { return on.segment(v + 2 * i, v + 2 * i + 2, width); });
        if (piece == 0) break;
        glDrawArrays(GL_LINE_STRIP, done, piece + 1);  // driver: counted by piece_fitting, each segment
        done += piece;
    }
    check_gl_error("draw_line_strip", __LINE__);
}

void render_handler_ogles::draw_bitmap(const matrix& /*m*/, bitmap_info* bi, const rect& coords, const rect& uv,
                                       rgba color) {
    bitmap_info_ogl* own = own_bitmap(bi);
    if (!programs_exist() || own == nullptr) return;
    useProgram(m_TextureProgram);
    if (!bind_bitmap(own)) return;
    ApplyMatrix(m_current_matrix);
    short vertices[8];
    corner_vertices(coords, vertices);
    if (!may_draw(vertices, 4, m_current_matrix)) return;
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0, vertices);
    check_gl_error("draw_bitmap", __LINE__);
    const float texcoords[8] = {uv.x_min, uv.y_min, uv.x_max, uv.y_min, uv.x_min, uv.y_max, uv.x_max, uv.y_max};
    set_texgen(nullptr, nullptr, false);
    glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    check_gl_error("draw_bitmap", __LINE__);
    const fill_style& style = m_current_styles[LEFT_STYLE];
    if (own->m_format == GL_ALPHA) {
        style.apply_thrid_pass(color);
    } else if (style.needs_second_pass()) {
        style.apply_second_pass();
    } else {
        style.apply_first_pass();
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by may_draw
    style.cleanup_pass();
}

void render_handler_ogles::draw_video(unsigned char* pixels, int width, int height, const matrix* m, const rect* bounds,
                                      const rgba& /*color*/) {
    if (width < 1 || height < 1 || !programs_exist() || m == nullptr || bounds == nullptr) return;
    // The video texture takes unit 0 from whatever bitmap was bound.
    s_state.forget_bitmap();
    glActiveTexture(GL_TEXTURE0);
    if (m_video_texture == 0) {
        glGenTextures(1, &m_video_texture);
        glBindTexture(GL_TEXTURE_2D, m_video_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glBindTexture(GL_TEXTURE_2D, m_video_texture);
    }
    // A frame's upload, counted by its texels before it is queued.
    if (pixels != nullptr && driver_texels_may_queue(2.0 * width * height)) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);  // driver: counted by driver_texels_may_queue
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);  // driver: counted by driver_texels_may_queue
    }
    useProgram(m_TextureProgram);
    glUniform4f(uTextureScale, 1, 1, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uHasAlphaTexture, 0);
    glUniform1i(uTextureSlot, 0);
    ApplyMatrix(*m);
    short vertices[8];
    corner_vertices(*bounds, vertices);
    if (!may_draw(vertices, 4, *m)) return;
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0, vertices);
    check_gl_error("draw_video", __LINE__);
    static const float texcoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    set_texgen(nullptr, nullptr, false);
    glVertexAttribPointer(ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, 0, texcoords);
    check_gl_error("draw_video", __LINE__);
    const fill_style& style = m_current_styles[LEFT_STYLE];
    style.apply_first_pass();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by may_draw
    style.cleanup_pass();
}

// Masks.

bool render_handler_ogles::test_stencil_buffer(const rect& /*bound*/, unsigned char /*value*/) { return false; }

void render_handler_ogles::begin_submit_mask() {
    s_mask_level++;
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    m_mask_level++;
    glStencilFunc(GL_EQUAL, m_mask_level - 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}

void render_handler_ogles::end_submit_mask() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, m_mask_level, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    s_mask_level--;
}

void render_handler_ogles::disable_mask() {
    m_mask_level--;
    if (m_mask_level <= 0) {
        // An unmatched disable (a caller's slip) must not leave the level
        // negative, which would hide everything drawn afterwards.
        m_mask_level = 0;
        s_mask_level = 0;
        // The clear covers the whole target: counted before it is queued.
        if (driver_target_may_queue()) glClear(GL_STENCIL_BUFFER_BIT);  // driver: counted by driver_target_may_queue
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_LEQUAL, m_mask_level, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    redrawStencil();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, m_mask_level, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void render_handler_ogles::redrawStencil() {
    if (!programs_exist()) return;
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUseProgram(m_ColorProgram);
    glUniformMatrix4fv(modelviewUniformC, 1, GL_FALSE, identity);
    glUniformMatrix4fv(projectionUniformC, 1, GL_FALSE, identity);
    glUniform4f(uColorSlot, 0.5f, 0.5f, 0.5f, 0.5f);
    glVertexAttribPointer(ATTRIB_POSITION, 2, GL_SHORT, GL_FALSE, 0, pos_coords);
    // Over the whole viewport at each mask's end: counted before it is
    // queued (a movie of many nested masks redraws it for each).
    if (driver_target_may_queue()) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);  // driver: counted by driver_target_may_queue
    m_currentProgram = 0;
    // The colour program's matrices and colour were overwritten.
    s_state.projection_known[draw_state::COLOR_SLOT] = false;
    s_state.matrix_known[draw_state::COLOR_SLOT] = false;
    s_state.color_known = false;
}

bool render_handler_ogles::is_visible(const rect& bound) {
    rect display;
    display.x_max = m_display_width;
    display.y_max = m_display_height;
    return display.bound_test(bound);
}

}  // namespace swfplayer
