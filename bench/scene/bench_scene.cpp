// Cost of one director frame per node: trees of 1k, 10k and 100k nodes,
// static, moving (every node's position changes each frame) and rotating
// (every node's rotation changes), once with nodes that draw nothing and
// once with nodes that each draw a small quad on llvmpipe. Reports
// ns_per_node (per frame).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CCDirector.h"
#include "EAGL/EAGLContext.h"
#include "EAGL/EAGLDrawable.h"
#include "Foundation/SDKClock.h"
#include "UIKit/UIScreen.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCPoolManager.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/ios/CCApplication.h"
#include "platform/ios/CCEGLView.h"
#include "platform/ios/EAGLView.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/CCPointExtension.h"

using namespace talvo2d;

namespace {

class BenchApplication : public CCApplication
{
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A 4 x 4 point quad in a uniform colour.
class QuadNode : public CCNode
{
public:
    void draw() override
    {
        CCGLProgram* program = getShaderProgram();
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(m_nColourLocation, m_afColour, 1);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
        static const GLfloat vertices[] = {0, 0, 4, 0, 0, 4, 4, 4};
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        CC_INCREMENT_GL_DRAWS(1);
    }
    GLint m_nColourLocation = -1;
    GLfloat m_afColour[4] = {1, 0.5f, 0.25f, 1};
};

enum Motion { kStatic, kMoving, kRotating };

bool g_glReady = false;

void setUpEngine()
{
    static BenchApplication* app = nullptr;
    if (app) return;
    sdk::Clock::useSteppedClock();
    app = new BenchApplication();
    std::string reason;
    g_glReady = sdk::glAvailable(&reason);
    if (!g_glReady) {
        fprintf(stderr, "no headless GL (%s): drawing benchmarks skipped\n", reason.c_str());
        return;
    }
    EAGLView* eagl = EAGLView::viewWithFramePixelFormatDepthFormatPreserveBackbufferSharegroupMultiSamplingNumberOfSamples(
        UIScreen::mainScreen()->bounds(), kEAGLColorFormatRGBA8, 0x81A5, false, nullptr, false, 0);
    eagl->retain();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->refreshFrameSizeFromPlatformView();
    CCDirector::sharedDirector()->setOpenGLView(view);
    view->setDesignResolutionSize(640, 960, kResolutionNoBorder);
    eagl->layoutSubviews();
}

void sceneFrame(benchmark::State& state, Motion motion, bool drawing)
{
    setUpEngine();
    if (drawing && !g_glReady) {
        state.SkipWithError("no headless GL");
        return;
    }
    const int count = (int)state.range(0);
    CCPoolManager::sharedPoolManager()->push();
    CCDirector* director = CCDirector::sharedDirector();
    CCGLProgram* program = drawing ? CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor) : nullptr;
    GLint colour = program ? program->getUniformLocationForName("u_color") : -1;

    CCScene* scene = CCScene::create();
    // A two-level tree: groups of 100 nodes under group nodes.
    CCNode* group = nullptr;
    for (int i = 0; i < count; i++) {
        if (i % 100 == 0) {
            group = CCNode::create();
            group->setPosition(ccp((float)(i / 100 % 30) * 20, (float)(i / 3000) * 20));
            scene->addChild(group);
        }
        CCNode* node;
        if (drawing) {
            QuadNode* quad = new QuadNode();
            quad->init();
            quad->autorelease();
            quad->setShaderProgram(program);
            quad->m_nColourLocation = colour;
            node = quad;
        } else {
            node = CCNode::create();
        }
        node->setContentSize(CCSizeMake(4, 4));
        node->setAnchorPoint(ccp(0.5f, 0.5f));
        node->setPosition(ccp((float)(i % 10) * 6, (float)(i % 100 / 10) * 6));
        group->addChild(node, i % 3 - 1);
    }
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    director->drawScene();

    float t = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t += 1.0f;
        if (motion != kStatic) {
            CCArray* groups = scene->getChildren();
            for (unsigned int g = 0; g < groups->count(); g++) {
                CCArray* children = static_cast<CCNode*>(groups->objectAtIndex(g))->getChildren();
                for (unsigned int c = 0; c < children->count(); c++) {
                    CCNode* node = static_cast<CCNode*>(children->objectAtIndex(c));
                    if (motion == kMoving) {
                        node->setPosition(ccp(node->getPositionX() + 0.5f, node->getPositionY()));
                    } else {
                        node->setRotation(t);
                    }
                }
            }
        }
        director->drawScene();
        if (drawing) glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Wall time of the frame (update, visit, draw and present) per node.
    state.counters["ns_per_node"] = seconds * 1e9 / ((double)count * (double)state.iterations());
    director->replaceScene(CCScene::create());
    director->drawScene();
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_DrawingOff_Static(benchmark::State& s) { sceneFrame(s, kStatic, false); }
void BM_DrawingOff_Moving(benchmark::State& s) { sceneFrame(s, kMoving, false); }
void BM_DrawingOff_Rotating(benchmark::State& s) { sceneFrame(s, kRotating, false); }
void BM_DrawingOn_Static(benchmark::State& s) { sceneFrame(s, kStatic, true); }
void BM_DrawingOn_Moving(benchmark::State& s) { sceneFrame(s, kMoving, true); }
void BM_DrawingOn_Rotating(benchmark::State& s) { sceneFrame(s, kRotating, true); }

BENCHMARK(BM_DrawingOff_Static)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOff_Moving)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOff_Rotating)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOn_Static)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawingOn_Moving)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawingOn_Rotating)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
