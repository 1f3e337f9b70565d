// Update and draw times of a vector-heavy movie on the GLES2 handler: a
// generated movie of about 300 curved gradient shapes in nested clips
// that scale and rotate (tools/swf-writer/render_movies.py bench), on a
// 640 x 1136 stage drawn into an offscreen target with a stencil. 600
// stepped frames: each advances the root by exactly one frame time
// (update) and draws it (draw, finished with glFinish so the figure
// holds the rasteriser's work). Prints p50 and p95 of each in ms, with
// the allocator's defaults and with the hosts' allocator setting.
//
//   bench_swf_render [movie.swf] [frames]

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AllocatorRuns.h"
#include "OffscreenTarget.h"
#include "base/tu_file.h"
#include "gles2/swfplayer_gles2.h"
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

tu_file* open_file(const char* name) { return new tu_file(name, "rb"); }

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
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
    render_handler* handler = create_render_handler_ogles();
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
            // Stage twips onto the target, y down.
            float mvp[16] = {
                2.0f / (kWidth * 20.0f), 0, 0, 0, 0, -2.0f / (kHeight * 20.0f), 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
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
        pl = nullptr;
    }
    register_file_opener_callback(nullptr);
    set_render_handler(nullptr);
    delete handler;
    target.close();
    return result;
}
