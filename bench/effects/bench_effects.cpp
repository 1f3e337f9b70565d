// Prints the milliseconds per frame of a 640 x 960 picture drawn plain
// and through full-screen grid effects of several grid sizes, and of
// render-texture passes (begin, visit, end) and read-backs (newCCImage).

#include "EngineGL.h"
#include "PatternTextures.h"

#include "actions/CCActionGrid3D.h"
#include "actions/CCActionTiledGrid.h"
#include "cocoa/CCPoolManager.h"
#include "misc_nodes/CCRenderTexture.h"
#include "sprite_nodes/CCSprite.h"
#include "support/CCPointExtension.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace talvo2d;

namespace {

const int kWidth = 640;
const int kHeight = 960;

// GL calls may only queue work, so glFinish stands on both sides of the timed loop: the first
// keeps the warm-up out of the figure, the second makes the last frames count in full. The body
// runs once more than runs says.
double msPerRun(int runs, const std::function<void()>& body)
{
    body();  // warm-up: first uploads and shader compiles
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) body();
    glFinish();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / runs;
}

}  // namespace

int main()
{
    // Never closed: the engine's caches keep what was made in its context.
    static talvogl::OffscreenTarget* target = new talvogl::OffscreenTarget();
    if (!talvogl::openEngineTarget(*target, kWidth, kHeight, nullptr)) {
        std::printf("bench_effects: no headless GL\n");
        return 1;
    }
    talvogl::makeDirectorWindow(kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    CCTexture2D* picture = talvogl::newCheckerTexture(512);
    const int runs = 30;

    // Stretches the 512-pixel checker over the whole target, by 1.25 across and 1.875 down. The
    // sprite comes from create autoreleased, so it is retained here and each caller must release
    // it.
    auto scene = [&]() {
        CCSprite* sprite = CCSprite::createWithTexture(picture);
        sprite->setScaleX(kWidth / 512.0f);
        sprite->setScaleY(kHeight / 512.0f);
        sprite->setPosition(ccp(kWidth / 2, kHeight / 2));
        sprite->retain();
        return sprite;
    };

    std::printf("bench_effects: %d x %d, ms per frame (mean of %d)\n", kWidth, kHeight, runs);
    CCSprite* plain = scene();
    const double plainMs = msPerRun(runs, [&] { talvogl::drawNode(plain); });
    std::printf("  no grid              %8.3f\n", plainMs);
    plain->release();

    // The grids have 96, 192 and 4096 cells, so the last shows what the number of vertices costs.
    const CCSize sizes[] = {CCSize(8, 12), CCSize(16, 12), CCSize(64, 64)};
    for (const CCSize& size : sizes) {
        CCSprite* waved = scene();
        CCWaves* waves = CCWaves::create(1, size, 2, 8, true, true);
        // Starting the action puts its grid on the node, so each effect gets a fresh sprite and
        // plain stays without one.
        waves->startWithTarget(waved);
        float t = 0;
        const double wavesMs = msPerRun(runs, [&] {
            // The action is stepped by hand, with no scheduler. The warm-up takes t = 0 and the 30
            // timed frames go from 1/30 to 1, covering the whole effect.
            waves->update(t);
            t += 1.0f / runs;
            talvogl::drawNode(waved);
        });
        CCSprite* tiledNode = scene();
        CCWavesTiles3D* tiles = CCWavesTiles3D::create(1, size, 2, 0.5f);
        tiles->startWithTarget(tiledNode);
        // t is shared by both effects and has reached the end by now, so it goes back to the
        // start.
        t = 0;
        const double tilesMs = msPerRun(runs, [&] {
            tiles->update(t);
            t += 1.0f / runs;
            talvogl::drawNode(tiledNode);
        });
        std::printf("  waves %3.0f x %-3.0f      %8.3f   (%.2f x plain)\n", size.width, size.height, wavesMs,
                    wavesMs / plainMs);
        std::printf("  waves tiles %3.0f x %-3.0f%8.3f   (%.2f x plain)\n", size.width, size.height, tilesMs,
                    tilesMs / plainMs);
        // The actions are not retained; they stay alive through the autorelease pool, which is not
        // emptied until the end of main.
        waved->release();
        tiledNode->release();
    }

    CCRenderTexture* rt = CCRenderTexture::create(kWidth, kHeight);
    rt->retain();
    CCSprite* content = scene();
    // What is visited between begin and end is drawn into the texture and not into the window's
    // target.
    const double passMs = msPerRun(runs, [&] {
        rt->begin();
        content->visit();
        rt->end();
    });
    // The caller owns each image, so it is deleted inside the timed body and that cost is
    // included. Ten runs are timed here instead of 30.
    const double imageMs = msPerRun(10, [&] { delete rt->newCCImage(true); });
    std::printf("  render texture begin/visit/end %8.3f\n", passMs);
    std::printf("  render texture newCCImage      %8.3f\n", imageMs);
    content->release();
    rt->release();
    picture->release();
    // Emptying the pool after the releases frees the autoreleased nodes and actions while the GL
    // context still exists.
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
