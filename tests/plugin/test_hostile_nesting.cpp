#include "CCLuaEngine.h"
#include "HostilePackageFixture.h"
#include "ScriptPackage.h"
#include "TalvoWallpaperView.h"
#include "lua.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// What a package can nest, or make the engine walk, is bounded: trees
// nested past the engine's nesting limit are refused where they are made,
// long flat lists of actions keep working however they are chained, and
// walks over containers or actions that share their parts are refused
// before they start. Each row is a package
// the engine's wallpaper view plays in this process; the host goes on
// after each (a row that brought it down fails the whole program).

namespace {

// Each row's script leaves in `result` what happened: the text it
// expects to stand for success, or the error a refused step raised.
const char* const kHelpers =
    "local function try(f) local ok, why = pcall(f) result = ok and why or tostring(why) end\n"
    "local function delays(n, d) local a = CCArray:create()\n"
    "  for i = 1, n do a:addObject(CCDelayTime:create(d)) end return a end\n"
    "local function shared(kind, levels) local a = CCDelayTime:create(1)\n"
    "  for i = 1, levels do a = kind:createWithTwoActions(a, a) end return a end\n";

class HostileNestingTest : public HostilePackageFixture {
protected:
    void SetUp() override {
        HostilePackageFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Half a million objects cost the script time and memory of their
        // own: only the nesting is on trial here.
        useSetting("lua.setup_time_limit_ms", "600000");
        useSetting("lua.call_time_limit_ms", "600000");
        useSetting("lua.memory_limit", std::to_string(512 << 20));
        useSetting("lua.engine_memory_limit", std::to_string(1024 << 20));
    }
    static std::string result() {
        lua_State* L = talvo2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, "result");
        const char* text = lua_tostring(L, -1);
        std::string out = text ? text : "(none)";
        lua_pop(L, 1);
        return out;
    }
};

}  // namespace

TEST_F(HostileNestingTest, DeepTreesAreRefusedWhereTheyAreMadeAndLongListsPlay) {
    // TALVO_NESTING_SPAWN=N sets the spawn's length (for figures by hand).
    const char* spawnLength = std::getenv("TALVO_NESTING_SPAWN");
    const std::string spawnSetup = "try(function() sceneControllerLayer():runAction(CCSpawn:create(delays(" +
                                   std::string(spawnLength && *spawnLength ? spawnLength : "500000") +
                                   ", 5))) return 'ran' end)";
    const struct {
        const char* id;
        const char* what;
        const char* setup;
        const char* expected;  // found in the result
        const char* next = "4525";  // the package shown after
    } rows[] = {
        {"9201", "a chain of 200,000 nodes in the scene",
         "try(function() local c = sceneControllerLayer()\n"
         "  for i = 1, 200000 do local n = CCNode:create() c:addChild(n) c = n end return 'built' end)",
         "nodes nested deeper than the nesting limit of 1000 levels"},
        {"9202", "a sequence of 200,000 actions run",
         "try(function() sceneControllerLayer():runAction(CCSequence:create(delays(200000, 0.001))) return 'ran' end)",
         "ran"},
        {"9203", "the copy of a sequence of 200,000 actions run",
         "try(function() local s = CCSequence:create(delays(200000, 0.001))\n"
         "  local c = tolua.cast(s:copy(), 'CCSequence') c:autorelease()\n"
         "  sceneControllerLayer():runAction(c) return 'copied' end)",
         "copied"},
        {"9204", "a spawn of 500,000 actions run",
         spawnSetup.c_str(),
         "ran"},
        {"9205", "200,000 sequences each inside the next (a list chained by hand), run",
         "try(function() local s = CCDelayTime:create(1)\n"
         "  for i = 1, 200000 do s = CCSequence:createWithTwoActions(s, CCDelayTime:create(1)) end\n"
         "  sceneControllerLayer():runAction(s) return 'built' end)",
         "built"},
        {"9206", "200,000 repeats each inside the next, run",
         "try(function() local s = CCDelayTime:create(1)\n"
         "  for i = 1, 200000 do s = CCRepeat:create(s, 2) end\n"
         "  sceneControllerLayer():runAction(s) return 'built' end)",
         "actions nested deeper than the nesting limit of 1000 levels"},
        {"9207", "an array holding one array twice, 40 levels, copied",
         "try(function() local a = CCArray:create() a:addObject(CCNode:create())\n"
         "  for i = 1, 40 do local b = CCArray:create() b:addObject(a) b:addObject(a) a = b end\n"
         "  local c = a:copy() return 'copied' end)",
         "would be walked more than 1000000 times"},
        {"9208", "a dictionary holding one dictionary twice, 30 levels, written",
         "try(function() local d = CCDictionary:create() d:setObject(CCString:create('leaf'), 'leaf')\n"
         "  for i = 1, 30 do local e = CCDictionary:create() e:setObject(d, 'one') e:setObject(d, 'two') d = e end\n"
         "  return d:writeToFile('shared.plist') and 'written' or 'not written' end)",
         "would be walked more than 1000000 times"},
        {"9209", "100,000 layers that take touches and keys",
         "try(function() local parent = sceneControllerLayer()\n"
         "  for i = 1, 100000 do local l = CCLayer:create() l:setTouchEnabled(true) l:setKeypadEnabled(true)\n"
         "    parent:addChild(l) end return 'made' end)",
         "made"},
        {"9210", "a sequence holding one action twice, 40 levels, copied",
         "try(function() local c = shared(CCSequence, 40):copy() return 'copied' end)",
         "CCSequence copy: the action holds shared parts that would be walked more than 1000000 times", "4524"},
        {"9211", "a sequence holding one action twice, 40 levels, reversed",
         "try(function() local r = shared(CCSequence, 40):reverse() return 'reversed' end)",
         "CCSequence reverse: the action holds shared parts that would be walked more than 1000000 times", "4524"},
        {"9212", "a spawn holding one action twice, 40 levels, copied",
         "try(function() local c = shared(CCSpawn, 40):copy() return 'copied' end)",
         "CCSpawn copy: the action holds shared parts that would be walked more than 1000000 times", "4524"},
        {"9213", "a spawn holding one action twice, 40 levels, reversed",
         "try(function() local r = shared(CCSpawn, 40):reverse() return 'reversed' end)",
         "CCSpawn reverse: the action holds shared parts that would be walked more than 1000000 times", "4524"},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, std::string(kHelpers) + row.setup)) << row.id;
    // TALVO_NESTING_ROW=ID plays that row alone (for figures by hand).
    const char* only = std::getenv("TALVO_NESTING_ROW");
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        if (only && *only && std::string(only) != row.id) continue;
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(show(view, row.id), 1) << all();
        const auto shown = std::chrono::steady_clock::now();
        EXPECT_EQ(scenePackage(), row.id);
        EXPECT_NE(result().find(row.expected), std::string::npos) << result();
        step(3);
        const auto framed = std::chrono::steady_clock::now();
        if (std::string(row.id) == "9209") {
            EXPECT_TRUE(logged("CCTouchDispatcher: the dispatcher holds 10000 entries, its limit")) << all();
            EXPECT_TRUE(logged("CCKeypadDispatcher: the dispatcher holds 10000 entries, its limit")) << all();
        }
        const auto stopping = std::chrono::steady_clock::now();
        EXPECT_EQ(show(view, row.next), 1) << all();
        const auto stopped = std::chrono::steady_clock::now();
        const int frames = presented;
        step(3);
        EXPECT_GT(presented, frames) << "frames go on after the package went";
        using ms = std::chrono::milliseconds;
        std::printf("[nesting] %s (%s): start %lld ms, first frames %lld ms, stop %lld ms\n", row.id, row.what,
                    static_cast<long long>(std::chrono::duration_cast<ms>(shown - started).count()),
                    static_cast<long long>(std::chrono::duration_cast<ms>(framed - shown).count()),
                    static_cast<long long>(std::chrono::duration_cast<ms>(stopped - stopping).count()));
    }
    view->release();
}
