// Cost of one director frame per node: trees of 1k, 10k and 100k nodes,
// static, moving (every node's position changes each frame) and rotating
// (every node's rotation changes), once with nodes that draw nothing and
// once with nodes that each draw a small quad on llvmpipe. Reports
// ns_per_node (per frame). Beside them: the engine's own CPU time of a
// frame of an empty scene, beside the floor of the same frame's bare
// clear and present; and adding then removing a node on stage, in both
// engine flavours; and building a chain of 900 nodes top down and bottom
// up. The summary gives the medians of interleaved rounds
// and the goals.
//
//   build/release/bench/scene/bench_scene [--rounds=N] [benchmark options]

#include <benchmark/benchmark.h>

#include "Foundation/NSLog.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"

#include "../lua/BenchRounds.h"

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

// Nodes added and removed by one frame in the add + remove figures.
constexpr int kAddRemovePerFrame = 100;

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
    state.SetItemsProcessed(state.iterations() * count);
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

// A director frame of an empty scene: its CPU time is the engine's work
// plus the GL calls that clear and present, which the floor makes alone.
void BM_EmptySceneFrame(benchmark::State& state)
{
    setUpEngine();
    if (!g_glReady) {
        state.SkipWithError("no headless GL");
        return;
    }
    CCDirector* director = CCDirector::sharedDirector();
    CCPoolManager::sharedPoolManager()->push();
    if (director->getRunningScene()) {
        director->replaceScene(CCScene::create());
    } else {
        director->runWithScene(CCScene::create());
    }
    director->drawScene();
    for (auto _ : state) {
        director->drawScene();
    }
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_FloorClearPresent(benchmark::State& state)
{
    setUpEngine();
    if (!g_glReady) {
        state.SkipWithError("no headless GL");
        return;
    }
    CCDirector::sharedDirector()->drawScene();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view->swapBuffers();
    }
}

// Adding a node to a scene on stage and removing it again (one item is
// one add and one remove), in the application's flavour and the
// plug-in's, where each writes a trace line to stderr: inside a frame (as
// scripts, actions and touches do, the frame writing its lines together)
// and outside one (a write per line).
enum TraceLines { kOutsideFrame, kInsideFrame };

void addRemoveOnStage(benchmark::State& state, bool plugin, TraceLines lines = kInsideFrame)
{
    setUpEngine();
    CCDirector* director = CCDirector::sharedDirector();
    CCPoolManager::sharedPoolManager()->push();
    CCScene* scene = CCScene::create();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    if (g_glReady) director->drawScene();
    const bool was = isPluginFlavour();
    setPluginFlavour(plugin);
    CCNode* node = CCNode::create();
    node->retain();
    for (auto _ : state) {
        if (lines == kInsideFrame) {
            CCLogLineBatch frame;
            for (int i = 0; i < kAddRemovePerFrame; i++) {
                scene->addChild(node);
                scene->removeChild(node, false);
            }
        } else {
            scene->addChild(node);
            scene->removeChild(node, false);
        }
    }
    setPluginFlavour(was);
    node->release();
    CCPoolManager::sharedPoolManager()->pop();
}

// A chain of nodes each the only child of the one before, built off
// stage from new nodes each round (one item is one addChild; making and
// freeing the nodes is not counted): top down, each node is added under
// the deepest one, so every parent above gets one level more; bottom up,
// the chain so far goes under a new top.
constexpr int kChainDepth = 900;

void chainBuild(benchmark::State& state, bool topDown)
{
    setUpEngine();
    CCPoolManager::sharedPoolManager()->push();
    std::vector<CCNode*> nodes(kChainDepth);
    for (auto _ : state) {
        state.PauseTiming();
        for (CCNode*& node : nodes) {
            node = new CCNode();
            node->init();
        }
        state.ResumeTiming();
        if (topDown) {
            for (int i = 1; i < kChainDepth; i++) nodes[i - 1]->addChild(nodes[i]);
        } else {
            for (int i = kChainDepth - 1; i > 0; i--) nodes[i - 1]->addChild(nodes[i]);
        }
        state.PauseTiming();
        for (int i = kChainDepth - 1; i > 0; i--) nodes[i - 1]->removeChild(nodes[i], false);
        for (CCNode* node : nodes) node->release();
        state.ResumeTiming();
    }
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_ChainBuild_TopDown(benchmark::State& s) { chainBuild(s, true); }
void BM_ChainBuild_BottomUp(benchmark::State& s) { chainBuild(s, false); }

void BM_AddRemoveOnStage_Application(benchmark::State& s) { addRemoveOnStage(s, false); }
void BM_AddRemoveOnStage_Plugin(benchmark::State& s) { addRemoveOnStage(s, true); }
void BM_AddRemoveOffFrame_Plugin(benchmark::State& s) { addRemoveOnStage(s, true, kOutsideFrame); }

BENCHMARK(BM_DrawingOff_Static)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOff_Moving)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOff_Rotating)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingOn_Static)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawingOn_Moving)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DrawingOn_Rotating)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorClearPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddRemoveOnStage_Application);
BENCHMARK(BM_AddRemoveOnStage_Plugin);
BENCHMARK(BM_AddRemoveOffFrame_Plugin);
BENCHMARK(BM_ChainBuild_TopDown);
BENCHMARK(BM_ChainBuild_BottomUp);

struct Line {
    const char* name;
    const char* label;
    double per;         // the run's CPU time is divided by this per iteration
    const char* floor;  // benchmark name of the floor, or null
    double goal;        // ns, or 0
};

const Line kLines[] = {
    {"BM_DrawingOff_Static/1000", "visit, drawing off, static, 1k (ns/node)", 1000, nullptr, 0},
    {"BM_DrawingOff_Static/10000", "visit, drawing off, static, 10k (ns/node)", 10000, nullptr, 50},
    {"BM_DrawingOff_Static/100000", "visit, drawing off, static, 100k (ns/node)", 100000, nullptr, 0},
    {"BM_DrawingOff_Moving/10000", "visit, drawing off, moving, 10k (ns/node)", 10000, nullptr, 0},
    {"BM_DrawingOff_Rotating/10000", "visit, drawing off, rotating, 10k (ns/node)", 10000, nullptr, 0},
    {"BM_EmptySceneFrame", "empty scene frame (ns)", 1, "BM_FloorClearPresent", 0},
    {"BM_AddRemoveOnStage_Application", "add + remove on stage, application (ns)", kAddRemovePerFrame, nullptr,
     2000},
    {"BM_AddRemoveOnStage_Plugin", "add + remove on stage, plug-in (ns)", kAddRemovePerFrame, nullptr, 2000},
    {"BM_AddRemoveOffFrame_Plugin", "same, plug-in, outside a frame (ns)", 1, nullptr, 0},
    {"BM_ChainBuild_TopDown", "chain of 900 built top down (ns/addChild)", kChainDepth - 1, nullptr, 0},
    {"BM_ChainBuild_BottomUp", "chain of 900 built bottom up (ns/addChild)", kChainDepth - 1, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = benchrounds::takeRounds(&argc, argv, 3);
    benchmark::Initialize(&argc, argv);
    // The engine's log is off: the plug-in flavour traces every frame rate
    // change, millions of lines in a run, and writing them is no part of
    // what is measured (formatting them still is, as in the plug-in).
    sdk::setLogSink([](const std::string&) {});
    benchrounds::Capture capture(1);
    for (int r = 0; r < rounds; ++r) {
        benchmark::RunSpecifiedBenchmarks(&capture);
    }
    printf("\nMedians of %d interleaved rounds, thread CPU time:\n", rounds);
    printf("%-46s %10s %10s %7s %9s\n", "figure", "ns", "floor ns", "ratio", "goal ns");
    for (const Line& l : kLines) {
        double ns = capture.median(l.name);
        if (ns < 0) continue;
        ns /= l.per;
        const double floor = l.floor ? capture.median(l.floor) : -1;
        char goal[32] = "-";
        double target = l.goal;
        // The engine's own part of an empty frame: at most 50 us above the floor.
        if (l.floor && floor > 0) target = floor + 50000;
        if (target > 0) snprintf(goal, sizeof goal, "%.0f%s", target, ns <= target ? "" : " !");
        if (floor > 0) {
            printf("%-46s %10.1f %10.1f %7.2f %9s\n", l.label, ns, floor, ns / floor, goal);
        } else {
            printf("%-46s %10.1f %10s %7s %9s\n", l.label, ns, "-", "-", goal);
        }
    }
    printf("(\"!\": above its goal; add + remove is two operations, each with a goal of 1 us)\n");
    benchmark::Shutdown();
    return 0;
}
