// Update and draw times of a vector-heavy movie on the GLES2 handler: a
// generated movie of about 300 curved gradient shapes in nested clips
// that scale and rotate (tools/swf-writer/render_movies.py bench), on a
// 640 x 1136 stage drawn into an offscreen target with a stencil. 600
// stepped frames: each advances the root by exactly one frame time
// (update) and draws it (draw, finished with glFinish so the figure
// holds the rasteriser's work). Prints p50 and p95 of each in ms, with
// the allocator's defaults and with the hosts' allocator setting.
//
// Then the same kind of movie with 10, 100, 300 and 1,000 shapes beside
// its floor: the primitives the handler drew in each frame, captured
// once (positions transformed and texture coordinates computed ahead),
// drawn again from one vertex buffer by the handler's own programs (the
// same work a pixel), binding a texture or setting a colour only when it
// changes. Draw frames of both
// alternate, so a busy machine slows both alike; prints the medians and
// their ratio (goal: 1.2 at 1,000 shapes).
//
//   bench_swf_render [movie.swf] [frames]

#include <GLES2/gl2.h>
#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllocatorRuns.h"
#include "OffscreenTarget.h"
#include "base/tu_file.h"
#include "gles2/swfplayer_bitmap_info_ogl.h"
#include "gles2/swfplayer_gles2.h"
#include "gles2/swfplayer_render_handler_ogles.h"
#include "reader/swfplayer_impl.h"
#include "reader/swfplayer_movie_def.h"
#include "reader/swfplayer_render.h"
#include "runtime/swfplayer_button.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_player.h"

using namespace swfplayer;

namespace {

const int kWidth = 640;
const int kHeight = 1136;

tu_file* open_file(const char* name) { return new tu_file(std::fopen(name, "rb"), true); }

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Stage twips onto the target, y down.
const float kStageMvp[16] = {2.0f / (kWidth * 20.0f), 0, 0, 0, 0, -2.0f / (kHeight * 20.0f), 0, 0, 0, 0, 1, 0,
                             -1, 1, 0, 1};

// One primitive as the floor draws it: a range of the frame's vertices
// with its texture (0: a colour fill).
struct floor_draw {
    GLenum mode;
    int first;
    int count;
    GLuint texture;
    GLint wrap;
    float color[4];
    float tex_scale[4];
};

// x, y in stage twips, then s, t.
struct floor_frame {
    std::vector<float> vertices;
    std::vector<floor_draw> draws;
};

// The GLES2 handler, also writing down what each fill draw drew while
// capturing is on.
class capturing_handler : public render_handler_ogles {
public:
    floor_frame* m_capture = nullptr;

    void draw_mesh_strip(const void* coords, int vertex_count) override {
        render_handler_ogles::draw_mesh_strip(coords, vertex_count);
        capture(GL_TRIANGLE_STRIP, coords, vertex_count);
    }
    void draw_triangle_list(const void* coords, int vertex_count) override {
        render_handler_ogles::draw_triangle_list(coords, vertex_count);
        capture(GL_TRIANGLES, coords, vertex_count);
    }

private:
    void capture(GLenum mode, const void* coords, int vertex_count) {
        if (m_capture == nullptr || coords == nullptr || vertex_count <= 0) return;
        const fill_style& style = m_current_styles[0];
        if (style.m_mode == fill_style::INVALID) return;
        floor_draw d{mode, static_cast<int>(m_capture->vertices.size() / 4), vertex_count, 0, GL_CLAMP_TO_EDGE,
                     {1, 1, 1, 1}, {1, 1, 1, 1}};
        const bitmap_info_ogl* bi = dynamic_cast<const bitmap_info_ogl*>(style.m_bitmap_info);
        if (style.m_mode == fill_style::COLOR || bi == nullptr) {
            const rgba& c = style.m_color;
            const float color[4] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
            std::copy(color, color + 4, d.color);
        } else {
            d.texture = bi->m_texture_id;
            d.wrap = style.m_mode == fill_style::BITMAP_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            const float scale[4] = {bi->m_u_scale, bi->m_v_scale, static_cast<float>(bi->m_texture_width),
                                    static_cast<float>(bi->m_texture_height)};
            std::copy(scale, scale + 4, d.tex_scale);
        }
        const short* xy = static_cast<const short*>(coords);
        const matrix& m = m_current_matrix;
        for (int i = 0; i < vertex_count; i++) {
            const float x = xy[i * 2];
            const float y = xy[i * 2 + 1];
            m_capture->vertices.push_back(m.m[0][0] * x + m.m[0][1] * y + m.m[0][2]);
            m_capture->vertices.push_back(m.m[1][0] * x + m.m[1][1] * y + m.m[1][2]);
            m_capture->vertices.push_back(style.m_pS[0] * x + style.m_pS[1] * y + style.m_pS[3]);
            m_capture->vertices.push_back(style.m_pT[0] * x + style.m_pT[1] * y + style.m_pT[3]);
        }
        m_capture->draws.push_back(d);
    }
};

// The least a frame of these primitives needs: one buffer, the
// handler's programs, a texture bind or a colour only where it changes.
class floor_renderer {
public:
    void open() { glGenBuffers(1, &m_buffer); }
    void close() { glDeleteBuffers(1, &m_buffer); }
    void draw(const floor_frame& f) {
        using h = render_handler_ogles;
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        static const float plain[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        glUseProgram(h::m_ColorProgram);
        glUniformMatrix4fv(h::projectionUniformC, 1, GL_FALSE, kStageMvp);
        glUniformMatrix4fv(h::modelviewUniformC, 1, GL_FALSE, identity);
        glUseProgram(h::m_TextureProgram);
        glUniformMatrix4fv(h::projectionUniformT, 1, GL_FALSE, kStageMvp);
        glUniformMatrix4fv(h::modelviewUniformT, 1, GL_FALSE, identity);
        glUniformMatrix3fv(h::uTextureCxform, 1, GL_FALSE, plain);
        glUniform1f(h::uTexgen, 0);
        glUniform1i(h::uHasAlphaTexture, 0);
        glUniform1i(h::uTextureSlot, 0);
        glActiveTexture(GL_TEXTURE0);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLuint program = h::m_TextureProgram;
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(float)),
                     f.vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        GLuint bound = ~0u;
        float color[4] = {-1, -1, -1, -1};
        for (const floor_draw& d : f.draws) {
            const GLuint wanted = d.texture != 0 ? h::m_TextureProgram : h::m_ColorProgram;
            if (wanted != program) {
                glUseProgram(wanted);
                glBlendFunc(d.texture != 0 ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                program = wanted;
            }
            if (d.texture != 0 && d.texture != bound) {
                glBindTexture(GL_TEXTURE_2D, d.texture);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, d.wrap);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, d.wrap);
                glUniform4fv(h::uTextureScale, 1, d.tex_scale);
                bound = d.texture;
            }
            if (d.texture == 0 && !std::equal(color, color + 4, d.color)) {
                glUniform4fv(h::uColorSlot, 1, d.color);
                std::copy(d.color, d.color + 4, color);
            }
            glDrawArrays(d.mode, d.first, d.count);
        }
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(2);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

private:
    GLuint m_buffer = 0;
};

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// The handler beside its floor on the movie at path; false when it does
// not load.
bool compare_with_floor(capturing_handler* handler, floor_renderer* floor, player* pl, const std::string& path,
                        int shapes, int frames) {
    gc_ptr<movie_definition> def = create_movie(pl, path.c_str());
    if (def.get() == nullptr || !def->is(AS_MOVIE_DEF)) return false;
    float mvp[16];
    std::copy(kStageMvp, kStageMvp + 16, mvp);
    std::vector<floor_frame> captured(static_cast<size_t>(frames));
    {
        gc_ptr<movie_root> root = create_instance(static_cast<movie_def_impl*>(def.get()));
        for (int i = 0; i < frames; i++) {
            root->advance(root->get_frame_time());
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            handler->m_capture = &captured[static_cast<size_t>(i)];
            root->display(mvp);
            handler->m_capture = nullptr;
        }
        glFinish();
    }
    // A new instance replays the same frames.
    gc_ptr<movie_root> root = create_instance(static_cast<movie_def_impl*>(def.get()));
    std::vector<double> drawn, floored;
    size_t primitives = 0;
    for (int i = 0; i < frames; i++) {
        root->advance(root->get_frame_time());
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        root->display(mvp);
        glFinish();
        drawn.push_back(ms_since(t0));
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        floor->draw(captured[static_cast<size_t>(i)]);
        glFinish();
        floored.push_back(ms_since(t1));
        primitives += captured[static_cast<size_t>(i)].draws.size();
    }
    const double d = median(drawn);
    const double f = median(floored);
    std::printf("  %6d %12zu %12.3f %12.3f %8.2f\n", shapes, primitives / static_cast<size_t>(frames), d, f, d / f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : BENCH_SWF_RENDER_MOVIE;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    benchalloc::runWithAndWithoutSetting();

    talvogl::OffscreenTarget target;
    std::string why;
    if (!target.open(kWidth, kHeight, &why) || !target.addDepthStencil(&why)) {
        std::printf("bench_swf_render: no headless GL: %s\n", why.c_str());
        return 1;
    }
    capturing_handler* handler = new capturing_handler();
    set_render_handler(handler);
    register_runtime_loaders();
    register_file_opener_callback(open_file);

    int result = 0;
    {
        gc_ptr<player> pl = TU_GC_NEW(player, ());
        gc_ptr<movie_definition> def = create_movie(pl.get(), path.c_str());
        if (def.get() == nullptr || !def->is(AS_MOVIE_DEF)) {
            std::printf("bench_swf_render: cannot load %s\n", path.c_str());
            result = 1;
        } else {
            gc_ptr<movie_root> root = create_instance(static_cast<movie_def_impl*>(def.get()));
            float mvp[16];
            std::copy(kStageMvp, kStageMvp + 16, mvp);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            std::vector<double> update, draw;
            for (int i = 0; i < frames; i++) {
                auto t0 = std::chrono::steady_clock::now();
                root->advance(root->get_frame_time());
                update.push_back(ms_since(t0));
                auto t1 = std::chrono::steady_clock::now();
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                root->display(mvp);
                glFinish();
                draw.push_back(ms_since(t1));
            }
            std::printf("bench_swf_render: %s, %d x %d, %d stepped frames on %s\n", path.c_str(), kWidth, kHeight,
                        frames, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            std::printf("  update ms: p50 %.3f  p95 %.3f\n", percentile(update, 0.50), percentile(update, 0.95));
            std::printf("  draw ms:   p50 %.3f  p95 %.3f\n", percentile(draw, 0.50), percentile(draw, 0.95));
            root = nullptr;
        }
        def = nullptr;
        floor_renderer floor;
        if (result == 0 && argc <= 1) {
            floor.open();
            {
                const int floor_frames = frames < 120 ? frames : 120;
                std::printf("draw ms against the floor (medians of %d frames; goal 1.2 at 1000 shapes)\n",
                            floor_frames);
                std::printf("  %6s %12s %12s %12s %8s\n", "shapes", "primitives", "handler", "floor", "ratio");
                for (int shapes : {10, 100, 300, 1000}) {
                    const std::string movie = std::string(BENCH_SWF_RENDER_DIR) + "/bench_render_" +
                                              std::to_string(shapes) + ".swf";
                    if (!compare_with_floor(handler, &floor, pl.get(), movie, shapes, floor_frames)) {
                        std::printf("bench_swf_render: cannot load %s\n", movie.c_str());
                        result = 1;
                    }
                }
                floor.close();
            }
        }
        pl = nullptr;
    }
    register_file_opener_callback(nullptr);
    set_render_handler(nullptr);
    delete handler;
    target.close();
    return result;
}
