// Prints the time of one frame of N moving sprites (N = 100, 1,000,
// 10,000) drawn into a 640 x 960 headless framebuffer, once as separate
// sprites and once in a batch node, with the draws of the frame as the
// engine's statistics count them (one per sprite drawn alone) and the GL
// draw calls actually made (sprites drawn alone that draw alike share
// one). Every sprite moves every frame, so every batched quad is
// recomputed.
// The figures are printed twice: with the allocator's defaults and with
// the hosts' allocator setting.
//
//   build/release/bench/sprites/bench_sprites [frames]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "AllocatorRuns.h"
#include "EngineGL.h"
#include "PatternTextures.h"
#include "base_nodes/CCNode.h"
#include "ccMacros.h"
#include "cocoa/CCPoolManager.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteBatchNode.h"
#include "sprite_nodes/SpriteDrawQueue.h"
#include "textures/CCTexture2D.h"

#include <GLES2/gl2.h>

using namespace talvo2d;
using namespace talvogl;

namespace {

OffscreenTarget& target()
{
    // Never closed: the engine's caches keep what was made in its context.
    static OffscreenTarget* shared = new OffscreenTarget();
    return *shared;
}

struct Result {
    double msPerFrame;
    unsigned int drawsPerFrame;
    unsigned long glCallsPerFrame;
};

Result run(int count, bool batched, int frames, CCTexture2D* tex)
{
    CCNode* root = batched ? static_cast<CCNode*>(CCSpriteBatchNode::createWithTexture(tex, count))
                           : CCNode::create();
    root->retain();
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < count; ++i) {
        CCSprite* s = CCSprite::createWithTexture(tex);
        s->setPosition(CCPoint(static_cast<float>((i * 37) % 640), static_cast<float>((i * 91) % 960)));
        root->addChild(s);
        sprites.push_back(s);
    }
    CCPoolManager::sharedPoolManager()->pop();

    auto step = [&](int frame) {
        for (int i = 0; i < count; ++i) {
            float t = frame * 0.05f + i;
            sprites[i]->setPosition(CCPoint(320 + 300 * std::sin(t), 480 + 450 * std::cos(t * 0.7f)));
        }
        target().clear({0, 0, 0, 255});
        g_uNumberOfDraws = 0;
        drawNode(root);
    };
    for (int f = 0; f < 3; ++f) {
        step(f);
    }
    auto start = std::chrono::steady_clock::now();
    unsigned int draws = 0;
    unsigned long glCalls = 0;
    for (int f = 0; f < frames; ++f) {
        const SpriteDrawQueue::Counts before = SpriteDrawQueue::counts();
        step(f + 3);
        const SpriteDrawQueue::Counts after = SpriteDrawQueue::counts();
        draws = g_uNumberOfDraws;
        glCalls = draws - (after.quads - before.quads) + (after.draws - before.draws);
    }
    auto end = std::chrono::steady_clock::now();
    root->release();
    return Result{std::chrono::duration<double, std::milli>(end - start).count() / frames, draws, glCalls};
}

}  // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? atoi(argv[1]) : 20;
    benchalloc::runWithAndWithoutSetting();
    if (!openEngineTarget(target(), 640, 960, nullptr)) {
        fprintf(stderr, "bench_sprites: no GL context\n");
        return 1;
    }
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    CCTexture2D* tex = newQuadrantTexture(32, 32);
    printf("%8s %10s %14s %16s %14s\n", "sprites", "mode", "ms per frame", "draws per frame", "GL draw calls");
    // Interleaved rounds, the median of each mode: the machine is shared.
    const int rounds = 5;
    for (int count : {100, 1000, 10000}) {
        Result results[2][rounds];
        for (int round = 0; round < rounds; ++round) {
            for (bool batched : {false, true}) results[batched][round] = run(count, batched, frames, tex);
        }
        double median[2];
        for (bool batched : {false, true}) {
            Result* r = results[batched];
            std::sort(r, r + rounds, [](const Result& a, const Result& b) { return a.msPerFrame < b.msPerFrame; });
            const Result& m = r[rounds / 2];
            median[batched] = m.msPerFrame;
            printf("%8d %10s %14.2f %16u %14lu\n", count, batched ? "batched" : "alone", m.msPerFrame, m.drawsPerFrame,
                   m.glCallsPerFrame);
        }
        const double ratio = median[1] > 0 ? median[0] / median[1] : 0;
        printf("%8d %10s %14.2f   (alone / batched, median of %d rounds%s)\n", count, "ratio", ratio, rounds,
               count == 10000 ? (ratio <= 1.1 ? "; goal 1.1" : "; goal 1.1 !") : "");
    }
    tex->release();
    return 0;
}
