// The transitions as scripts reach them: the binding cases, and the demo
// that cycles every transition under talvo-run, with its contact sheets
// of the frames at each transition's middle and a touch made during a
// transition and one after it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CCLuaEngine.h"
#include "Golden.h"
#include "TestGL.h"
#include "ProgramRun.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"

using namespace talvo2d;
using namespace talvotest;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// What the script printed, in order.
std::vector<std::string> printed(const std::string& log)
{
    std::vector<std::string> out;
    for (const std::string& line : lines(log)) {
        const size_t at = line.find("[LUA-print] ");
        if (at != std::string::npos) out.push_back(line.substr(at + 12));
    }
    return out;
}

// Frames shrunk by `shrink` (each block averaged) and laid out in rows of
// `columns`, in the order given; a missing frame leaves its place black.
Image contactSheet(const std::vector<std::string>& frames, int columns, int shrink)
{
    Image first;
    if (frames.empty() || !readPng(frames[0], &first)) return Image();
    const int w = first.width / shrink, h = first.height / shrink;
    const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
    Image sheet;
    sheet.width = w * columns;
    sheet.height = h * rows;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        Image f;
        if (!readPng(frames[i], &f) || f.width != first.width || f.height != first.height) continue;
        const int ox = static_cast<int>(i % columns) * w, oy = static_cast<int>(i / columns) * h;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int dy = 0; dy < shrink; ++dy)
                    for (int dx = 0; dx < shrink; ++dx) {
                        const Rgba p = f.at(x * shrink + dx, y * shrink + dy);
                        for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    }
                uint8_t* q = &sheet.pixels[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4];
                for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>(sum[c] / (shrink * shrink));
            }
        }
    }
    return sheet;
}

}  // namespace

TEST(LuaTransitions, BindingCases)
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    ASSERT_EQ(0, luaL_dofile(L, talvotest::joined(TALVO_SOURCE_DIR, "/tests/support/lua/case_table.lua")));
    lua_pushcfunction(L, [](lua_State* S) {
        lua_setglobal(S, "result");
        return 0;
    });
    lua_setglobal(L, "keep");
    ASSERT_EQ(0, luaL_loadfile(L, talvotest::joined(TALVO_TEST_DIR, "/lua/cases.lua")));
    // Inside the host's call, as a package's scripts run.
    engine->getLuaStack()->executeFunction(0);
    lua_getglobal(L, "result");
    EXPECT_EQ("", std::string(lua_isstring(L, -1) ? lua_tostring(L, -1) : "no result"));
    lua_settop(L, 0);
    CCPoolManager::sharedPoolManager()->pop();
    lua_gc(L, LUA_GCCOLLECT, 0);
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

// The demo's 34 transitions start every 40 frames from frame 24; frame
// 40 k shows transition k at its middle. A tap at frame 30 falls inside
// the first transition and reaches no handler; one at frame 62, after it
// has handed over, reaches the incoming scene.
TEST(LuaTransitionsRun, DemoCyclesEveryTransition)
{
    const std::string dir = freshFolder("transitions-demo");
    const talvotest::Run r = runProgram(shellQuoted(TALVO_RUN_PROGRAM) +
                                 " --frames 1380 --every 40 --out " + shellQuoted(dir) +
                                 " --tap 30:160,284 --tap 62:160,284 " + shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/lua/demo.lua")),
                             scratchPath("transitions-demo.log"));
    EXPECT_EQ(0, r.status) << r.log;
    if (r.log.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    EXPECT_EQ(std::string::npos, r.log.find("[LUA ERROR]")) << r.log;
    EXPECT_NE(std::string::npos, r.log.find("talvo-run: 1380 frames, 35 written")) << r.log;

    std::vector<std::string> said = printed(r.log);
    std::vector<std::string> touched;
    int started = 0;
    for (const std::string& s : said) {
        if (s.rfind("touched ", 0) == 0) touched.push_back(s);
        if (s.rfind("transition ", 0) == 0) ++started;
    }
    EXPECT_EQ(34, started) << r.log;
    EXPECT_EQ(std::vector<std::string>{"touched B"}, touched) << r.log;
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ("transition 1 CCTransitionRotoZoom", said[0]);
    EXPECT_EQ("touched B", said[1]);

    std::vector<std::string> nodeFrames, otherFrames;
    for (int k = 1; k <= 34; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%04d.png", 40 * k);
        (k <= 19 ? nodeFrames : otherFrames).push_back(dir + name);
    }
    // Shrunk by four, thin edges and antialiased flips blend into their
    // neighbours; a few hundred pixels may move between builds.
    const Tolerance tolerance{10, 300, true};
    const Image nodes = contactSheet(nodeFrames, 7, 4);
    const Image others = contactSheet(otherFrames, 5, 4);
    ASSERT_FALSE(nodes.empty());
    ASSERT_FALSE(others.empty());
    EXPECT_TRUE(matchesGolden(nodes, goldenPath("sheet-node-transitions.png"), tolerance));
    EXPECT_TRUE(matchesGolden(others, goldenPath("sheet-tile-page-progress-transitions.png"), tolerance));
}
