// Fireworks wallpaper figures: particles alive, milliseconds per frame
// for the particle simulation and for compositing the layers at the
// default device's 640 x 1136 pixels (with glFinish, so the software
// rasteriser's work is counted). Ten seconds of stepped time at 60 Hz;
// then the same with the burst cell emitting all the time and its sparks
// living longer, which holds the layer at its particle cap. The first
// frame's figures include compiling the shaders and loading the textures.
#include "MagicWallpaper.h"
#include "EAGL/EAGLContext.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CARenderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {
double ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void run(const char* title, MagicWallpaper* w, CARenderer* renderer, int frames) {
    double sim = 0, draw = 0, simMax = 0, drawMax = 0;
    size_t alive = 0, aliveMax = 0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        renderer->beginFrameAtTime(i / 60.0);
        const auto t1 = std::chrono::steady_clock::now();
        renderer->render();
        renderer->endFrame();
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        sim += ms(t0, t1);
        draw += ms(t1, t2);
        simMax = std::max(simMax, ms(t0, t1));
        drawMax = std::max(drawMax, ms(t1, t2));
        const size_t n = w->emitterLayer()->particles().size();
        alive += n;
        aliveMax = std::max(aliveMax, n);
    }
    std::printf("%s: %d frames, particles alive mean %.0f max %zu; simulation %.3f ms/frame (max %.3f), "
                "compositing %.3f ms/frame (max %.3f)\n",
                title, frames, double(alive) / frames, aliveMax, sim / frames, simMax, draw / frames, drawMax);
}
}  // namespace

int main() {
    std::string why;
    if (!sdk::glAvailable(&why)) {
        std::printf("no headless GL: %s\n", why.c_str());
        return 0;
    }
    EAGLContext* context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EAGLContext::setCurrentContext(context);
    CAEAGLLayer* surface = new CAEAGLLayer();
    surface->setBounds(CGRectMake(0, 0, 320, 568));
    surface->setContentsScale(2);
    GLuint fb = 0, rb = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, surface);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);

    for (int pass = 0; pass < 2; ++pass) {
        MagicWallpaper* w = new MagicWallpaper();
        w->initWithFrame(CGRectMake(0, 0, 320, 568));
        w->setContentScaleFactor(2);
        w->layoutSubviews();
        w->setAnimating(true);
        if (pass == 1) {
            // The burst emits for the whole of every rocket's life and its
            // sparks live three seconds: 27,000 would be alive without the cap.
            CAEmitterCell* explosion = w->emitterLayer()->emitterCells()[0]->emitterCells()[1];
            explosion->setBeginTime(0);
            explosion->setDuration(0);
            explosion->setLifetime(3);
        }
        CARenderer* renderer = CARenderer::rendererWithEAGLContext(context);
        renderer->retain();
        renderer->setLayer(w->layer());
        run(pass == 0 ? "fireworks as built" : "burst all the time (at the cap)", w, renderer, 600);
        renderer->release();
        w->release();
        NSAutoreleasePool::drain();
    }
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    surface->release();
    EAGLContext::setCurrentContext(nullptr);
    context->release();
    return 0;
}
