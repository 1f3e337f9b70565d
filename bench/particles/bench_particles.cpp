// Particle figures: nanoseconds per live particle per frame, update and
// draw with the vertex upload, glFinish included (so the software
// rasteriser's work is counted), at 1k, 4k and 16k live particles:
//   - a self-drawing quad system,
//   - the same system inside a particle batch node,
//   - the fireworks wallpaper's emitter-layer stand-in holding as many
//     particles (its simulation and compositing),
//   - a script subclass bound to a Lua value without overrides, against
//     the plain system (the cost of the per-operation lookups).
// Particles are small (4 points) and never die during the measurement,
// so the live count stays fixed. Figures vary with the machine's load;
// the run prints the load average it saw.
#include "CCLuaEngine.h"
#include "EAGL/EAGLContext.h"
#include "EngineGL.h"
#include "QuartzCore/CAEAGLLayer.h"
#include "QuartzCore/CAEmitterCell.h"
#include "QuartzCore/CAEmitterLayer.h"
#include "QuartzCore/CARenderer.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "particle_nodes/CCParticleBatchNode.h"
#include "particle_nodes/CCParticleSystemQuad.h"
#include "script_support/CCScriptSupport.h"
#include "textures/CCTexture2D.h"
#include "tolua++.h"

#include <GLES2/gl2.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace talvo2d;

namespace {

const int kFrames = 120;
const unsigned int kCounts[] = {1000, 4000, 16000};

double nsPerParticle(unsigned int live, const std::function<void()>& frame)
{
    frame();  // warm: buffers made, texture bound
    glFinish();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(kFrames) * live);
}

CCTexture2D* dotTexture()
{
    std::vector<unsigned char> white(8 * 8 * 4, 255);
    CCTexture2D* t = new CCTexture2D();
    t->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8));
    return t;
}

// A system of n particles that all live through the measurement.
void fill(CCParticleSystemQuad* s, CCTexture2D* tex, unsigned int n)
{
    s->setTexture(tex);
    s->setPositionType(kCCPositionTypeGrouped);
    s->setDuration(kCCParticleDurationInfinity);
    s->setEmissionRate(0);
    s->setLife(1000);
    s->setStartSize(4);
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    s->setStartColor(ccc4f(1, 1, 1, 1));
    s->setEndColor(ccc4f(1, 1, 1, 1));
    s->setSpeed(20);
    s->setAngleVar(180);
    s->setPosVar(CCPoint(100, 100));
    s->setStartSpinVar(180);
    s->setPosition(CCPoint(160, 160));
    for (unsigned int i = 0; i < n; ++i) s->addParticle();
}

double selfDrawn(CCParticleSystemQuad* s)
{
    const unsigned int live = s->getParticleCount();
    return nsPerParticle(live, [s] {
        s->update(1.0f / 60);
        talvogl::drawNode(s);
    });
}

void standIn(unsigned int live)
{
    EAGLContext* context = (new EAGLContext())->initWithAPI(kEAGLRenderingAPIOpenGLES2);
    EAGLContext::setCurrentContext(context);
    CAEAGLLayer* surface = new CAEAGLLayer();
    surface->setBounds(CGRectMake(0, 0, 320, 320));
    GLuint fb = 0, rb = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, surface);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);

    CAEmitterLayer* layer = new CAEmitterLayer();
    layer->setBounds(CGRectMake(0, 0, 320, 320));
    layer->setEmitterPosition(CGPointMake(160, 160));
    CAEmitterCell* cell = CAEmitterCell::emitterCell();
    // All births in the first second; every particle outlives the run.
    cell->setBirthRate(float(live));
    cell->setLifetime(1000);
    cell->setVelocity(20);
    cell->setEmissionRange(6.28f);
    cell->setScale(0.1f);
    cell->setDuration(1);
    layer->setEmitterCells({cell});
    CARenderer* renderer = CARenderer::rendererWithEAGLContext(context);
    renderer->retain();
    renderer->setLayer(layer);
    double t = 0;
    for (int i = 0; i < 70; ++i, t += 1.0 / 60) layer->advanceToTime(t);
    const unsigned int have = static_cast<unsigned int>(layer->particles().size());
    const double ns = nsPerParticle(have ? have : 1, [&] {
        renderer->beginFrameAtTime(t);
        renderer->render();
        renderer->endFrame();
        t += 1.0 / 60;
    });
    std::printf("  emitter-layer stand-in: %u live, %.1f ns per particle per frame\n", have, ns);
    renderer->release();
    layer->release();
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
    surface->release();
    EAGLContext::setCurrentContext(nullptr);
    context->release();
}

}  // namespace

int main()
{
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("bench_particles: %d frames a figure, load average %.1f\n", kFrames, load);
    std::printf("  (no other engine's particle system is run here: comparing with one means\n"
                "   installing and running it, which this project does not do)\n");

    for (unsigned int n : kCounts) {
        std::printf("%u live particles\n", n);
        standIn(n);

        talvogl::OffscreenTarget target;
        std::string why;
        if (!talvogl::openEngineTarget(target, 320, 320, &why)) {
            std::printf("no headless GL: %s\n", why.c_str());
            return 0;
        }
        glEnable(GL_BLEND);
        CCTexture2D* tex = dotTexture();

        CCParticleSystemQuad* own = CCParticleSystemQuad::createWithTotalParticles(n);
        fill(own, tex, n);
        std::printf("  self-drawn quad system: %.1f ns per particle per frame\n", selfDrawn(own));

        CCParticleSystemQuad* batched = CCParticleSystemQuad::createWithTotalParticles(n);
        fill(batched, tex, n);
        CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(tex, n);
        batch->retain();
        batch->addChild(batched);
        const double nsBatched = nsPerParticle(n, [&] {
            batched->update(1.0f / 60);
            talvogl::drawNode(batch);
        });
        std::printf("  batched quad system:    %.1f ns per particle per frame\n", nsBatched);

        // The same system as a script subclass bound to an empty table:
        // every forwarded operation looks the name up and finds nothing.
        CCLuaEngine* engine = CCLuaEngine::defaultEngine();
        CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
        lua_State* L = engine->getLuaStack()->getLuaState();
        const std::string makeBound = "bound = Lua__CCParticleSystemQuad:new(); bound:tolua__set_instance({})\n"
                                      "bound:initWithTotalParticles(" + std::to_string(n) + ")";
        luaL_dostring(L, makeBound.c_str());
        lua_getglobal(L, "bound");
        CCParticleSystemQuad* bound = static_cast<CCParticleSystemQuad*>(tolua_tousertype(L, -1, nullptr));
        lua_settop(L, 0);
        if (bound) {
            fill(bound, tex, n);
            std::printf("  bound script subclass:  %.1f ns per particle per frame (plain %.1f)\n",
                        selfDrawn(bound), selfDrawn(own));
            bound->unscheduleUpdate();
            bound->release();
        }
        CCScriptEngineManager::sharedManager()->removeScriptEngine();

        own->unscheduleUpdate();
        batched->unscheduleUpdate();
        batch->removeAllChildrenWithCleanup(true);
        batch->release();
        tex->release();
        CCPoolManager::sharedPoolManager()->pop();
        talvogl::purgeEngineGL();
        target.close();
    }
    return 0;
}
