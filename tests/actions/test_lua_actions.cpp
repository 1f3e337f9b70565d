#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LuaHarness.h"
#include "CCLuaEngine.h"
#include "LuaBudget.h"
#include "Golden.h"
#include "ProgramRun.h"
#include "cocoa/CCPoolManager.h"
#include "lua.hpp"
#include "script_support/CCScriptSupport.h"
#include "support/PackageMemory.h"

using namespace talvo2d;
using namespace talvotest;

namespace {

// Runs Lua scripts the way the engine runs a package's: inside the script
// host's call, so that the engine's refusals become Lua errors.
class LuaActions : public talvotest::LuaTest {
protected:
    // The chunk's one result as text.
    std::string run(const std::string& chunk, bool isFile)
    {
        const int loaded = isFile ? luaL_loadfile(L, chunk.c_str()) : luaL_loadstring(L, chunk.c_str());
        if (loaded != 0) {
            std::string err = lua_tostring(L, -1);
            lua_settop(L, 0);
            return "load failed: " + err;
        }
        lua_pushcfunction(L, [](lua_State* S) {
            lua_setglobal(S, "result");
            return 0;
        });
        lua_setglobal(L, "keep");
        // The chunk hands its result to keep(), as the host's call drops it.
        engine->getLuaStack()->executeFunction(0);
        lua_getglobal(L, "result");
        std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "no result";
        lua_settop(L, 0);
        lua_pushnil(L);
        lua_setglobal(L, "result");
        return out;
    }
    // One frame's end: what nothing retains is freed.
    void endFrame()
    {
        CCPoolManager::sharedPoolManager()->pop();
        lua_gc(L, LUA_GCCOLLECT, 0);
    }
};

std::string program(const std::string& args, const std::string& logName, int* status)
{
    const Run r = runProgram(shellQuoted(TALVO_RUN_PROGRAM) + " " + args, scratchPath(logName));
    *status = r.status;
    return r.log;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

TEST_F(LuaActions, BindingCases)
{
    ASSERT_EQ(0, luaL_dofile(L, talvotest::joined(TALVO_SOURCE_DIR, "/tests/support/lua/case_table.lua")));
    EXPECT_EQ("", run(talvotest::joined(TALVO_TEST_DIR, "/lua/cases.lua"), true));
}

// A creator whose initialiser refuses inside a script call leaves by the
// script error: the object it made is freed on that way out as well, so
// the attempts leave nothing charged to the package's engine account
// (each lost object kept 128 bytes there). The row is a refusal that only
// the initialiser finds.
TEST_F(LuaActions, CreatorsRefusedByAScriptErrorKeepNothing)
{
    const int account = talvo_lua::LuaBudget::of(L)->engineAccount();
    const struct {
        const char* setup;
        const char* call;
        const char* error;
    } cases[] = {
        {"local label = CCNode:create() CCNode:create():addChild(label)", "CCMenuItemLabel:create(label)",
         "CCMenuItemLabel: the label is already a child of another node"},
    };
    // What 20 runs of the chunk leave charged once the frame is over.
    auto left = [&](const std::string& chunk, const std::string& error) {
        endFrame();
        const size_t before = PackageMemory::used(account);
        for (int i = 0; i < 20; ++i) {
            const std::string raised = errorOf(chunk);
            EXPECT_NE(raised.find(error), std::string::npos) << raised;
        }
        endFrame();
        return PackageMemory::used(account) - before;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The first runs charge what the engine makes once (caches).
        left(std::string(c.setup) + " error('refused here')", "refused here");
        EXPECT_EQ(left(std::string(c.setup) + " local made = " + c.call, c.error), 0u);
    }
}

// The handler ids of call-function actions and tap handlers belong to
// their object: once it is freed, the script host holds the function no
// more.
TEST_F(LuaActions, HandlersAreReleasedWithTheirObjects)
{
    ASSERT_EQ("made", run(R"(
        held = setmetatable({}, {__mode = 'k'})
        local f, g = function() end, function() end
        held[f], held[g] = 'call-function', 'tap handler'
        kept = CCCallFunc:create(function() end)
        kept:retain()
        CCCallFunc:create(f)
        CCMenuItemImage:create():registerScriptTapHandler(g)
        keep('made'))", false));
    endFrame();
    EXPECT_EQ("", run(R"(
        collectgarbage()
        local left = {}
        for _, what in pairs(held) do left[#left + 1] = what end
        kept:release()
        keep(table.concat(left, ', ')))", false));
}

// Misuse inside the frame loop: each case's error is logged as a script
// error, and the frames go on.
TEST(LuaActionsRun, MisuseIsLoggedAndTheLoopGoesOn)
{
    int status = 0;
    const std::string out =
        program("--no-gl --frames 30 " + shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/lua/misuse.lua")), "actions-misuse.log", &status);
    EXPECT_EQ(0, status) << out;
    const std::vector<std::string> log = lines(out);
    int cases = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const size_t at = log[i].find("expect: ");
        if (at == std::string::npos) continue;
        ++cases;
        const std::string want = log[i].substr(at + 8);
        bool raised = false;
        for (size_t j = i + 1; j < log.size() && log[j].find("expect: ") == std::string::npos; ++j) {
            if (log[j].find("[LUA ERROR]") != std::string::npos && log[j].find(want) != std::string::npos) raised = true;
        }
        EXPECT_TRUE(raised) << "no script error with \"" << want << "\"\n" << out;
    }
    EXPECT_EQ(14, cases) << out;
    EXPECT_EQ(std::string::npos, out.find("still answered")) << out;
    EXPECT_EQ(std::string::npos, out.find("no error: ")) << out;
    EXPECT_NE(std::string::npos, out.find("still running at x 10")) << out;
    EXPECT_NE(std::string::npos, out.find("talvo-run: 30 frames")) << out;
}

// The demo scene for 240 frames with scripted taps on the three menu items
// and one beside them. Tap points are view points (320 x 568, origin top
// left) over the items' places in the design (640 x 960, shown with no
// border, so the design's sides are cut).
TEST(LuaActionsRun, DemoSceneRunsAndItsMenuAnswersTaps)
{
    const std::string dir = freshFolder("actions-demo");
    int status = 0;
    const std::string out = program("--frames 240 --every 40 --out " + shellQuoted(dir) +
                                        " --tap 50:73,491 --tap 90:167,491 --tap 130:254,491"
                                        " --tap 170:254,491 --tap 210:160,100 " +
                                        shellQuoted(talvotest::joined(TALVO_TEST_DIR, "/lua/demo.lua")),
                                    "actions-demo.log", &status);
    EXPECT_EQ(0, status) << out;
    if (out.find("no headless GL") != std::string::npos) GTEST_SKIP() << "no headless GL";
    std::vector<std::string> taps;
    for (const std::string& line : lines(out)) {
        const size_t at = line.find("[LUA-print] ");
        if (at == std::string::npos) continue;
        const std::string said = line.substr(at + 12);
        if (said.rfind("tag ", 0) == 0 || said.rfind("toggle ", 0) == 0) taps.push_back(said);
    }
    const std::vector<std::string> expected = {"tag 1", "tag 2", "tag 3", "toggle index 1", "tag 3", "toggle index 0"};
    EXPECT_EQ(expected, taps) << out;
    EXPECT_NE(std::string::npos, out.find("[LUA-print] sequence done")) << out;
    EXPECT_EQ(std::string::npos, out.find("[LUA ERROR]")) << out;
    EXPECT_NE(std::string::npos, out.find("talvo-run: 240 frames, 6 written")) << out;
    // Edges of moving shapes may land one pixel apart between optimised and
    // unoptimised builds, and text is antialiased: a few hundred pixels
    // may differ by more than 8 levels a channel.
    const Tolerance tolerance{8, 400, true};
    for (const char* frame : {"0040", "0120", "0200"}) {
        EXPECT_TRUE(pngMatchesGolden(dir + "/frame_" + frame + ".png",
                                     goldenPath(std::string("lua-demo-") + frame + ".png"), tolerance))
            << frame;
    }
}
