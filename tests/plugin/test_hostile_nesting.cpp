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

// ---------------------------------------------------------------------------
// Levels that are no children: a transition draws, enters and leaves its
// scenes, and a render texture draws its sprite, as nodes do their
// children. Each is a level of the one nesting rule, and a cycle through
// either is refused where it is made. Each row is a package the home-screen
// host is asked for by a scenario's message, as the application asks: its
// start is refused with a line that names the limit or the cycle, the run
// ends with exit 1 naming the package, and the default package's message
// is answered after it.

// The links of levels that are no children, as a package changes them:
// each row's script leaves in `result` what it expects, or the refusal.
TEST_F(HostileNestingTest, LevelsThatAreNoChildrenFollowWhatHoldsThem) {
    const struct {
        const char* id;
        const char* what;
        const char* setup;
        const char* expected;  // found in the result
    } rows[] = {
        {"9311", "a transition given, again, a scene that holds it",
         "try(function() local s = CCScene:create() local t = CCTransitionFade:create(1, CCScene:create())\n"
         "  s:addChild(t) t:initWithDuration(1, s) return 'given' end)",
         "CCTransitionScene: the incoming scene is this node or one of its parents; refused"},
        {"9312", "a scene taken in again once its transition held another",
         "try(function() local s = CCScene:create() local t = CCTransitionFade:create(1, s)\n"
         "  t:initWithDuration(1, CCScene:create()) s:addChild(t) return 'taken' end)",
         "taken"},
        {"9313", "a sprite a render texture let go of, made its parent",
         "try(function() local s = CCSprite:create() local rt = CCRenderTexture:create(4, 4)\n"
         "  rt:setSprite(s) rt:setSprite(CCSprite:create()) s:addChild(rt)\n"
         "  sceneControllerLayer():addChild(s) return 'drawn' end)",
         "drawn"},
        {"9314", "20 levels of nodes added to a scene that 990 transitions hold, one inside the next",
         "try(function() local base = CCScene:create() local s = base\n"
         "  for i = 1, 990 do s = CCTransitionFade:create(1, s) end\n"
         "  local top = CCNode:create() for i = 1, 20 do local n = CCNode:create() n:addChild(top) top = n end\n"
         "  local ok = pcall(function() base:addChild(top) end)\n"
         "  return ok and 'too deep, taken' or 'refused at the limit' end)",
         "refused at the limit"},
        {"9315", "a render texture whose sprite's parent is the texture's own parent",
         "try(function() local p = CCSprite:create() local s = CCSprite:create() local rt = CCRenderTexture:create(4, 4)\n"
         "  p:addChild(s) p:addChild(rt) rt:setSprite(s) sceneControllerLayer():addChild(p) return 'drawn' end)",
         "drawn"},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(scriptpackage::write(talvoRoot, row.id, std::string(kHelpers) + row.setup)) << row.id;
    TalvoWallpaperView* view = makeView();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.id) + ": " + row.what);
        ASSERT_EQ(show(view, row.id), 1) << all();
        EXPECT_NE(result().find(row.expected), std::string::npos) << result();
        step(3);
        EXPECT_EQ(show(view, "4525"), 1) << all();
        const int frames = presented;
        step(3);
        EXPECT_GT(presented, frames) << "frames go on after the package went";
    }
    view->release();
}

#ifdef TALVO_SPRINGBOARD

#include "HostRun.h"

#include <sys/wait.h>

namespace {

struct LevelRow {
    const char* id;
    const char* what;
    const char* setup;
    const char* refusal;  // in the run's last line
};

const LevelRow kLevelRows[] = {
    {"9301", "100,000 transitions each the incoming scene of the next, over a scene of 5,000 nodes",
     "local layer = sceneControllerLayer()\n"
     "for i = 1, 5000 do layer:addChild(CCNode:create()) end\n"
     "local s = CCScene:create()\n"
     "for i = 1, 100000 do s = CCTransitionFade:create(1000, s) end\n"
     "CCDirector:sharedDirector():replaceScene(s)",
     "CCTransitionScene: nodes nested deeper than the nesting limit of 1000 levels; refused"},
    {"9302", "200,000 transitions each the incoming scene of the next",
     "local s = CCScene:create()\n"
     "for i = 1, 200000 do s = CCTransitionFade:create(1000, s) end\n"
     "CCDirector:sharedDirector():replaceScene(s)",
     "CCTransitionScene: nodes nested deeper than the nesting limit of 1000 levels; refused"},
    {"9303", "a transition that is a child of its own incoming scene",
     "local s = CCScene:create()\n"
     "local t = CCTransitionFade:create(1, s)\n"
     "s:addChild(t)\n"
     "CCDirector:sharedDirector():replaceScene(t)",
     "addChild: the child holds this node (through children, a transition's scenes or a render texture's sprite); "
     "refused"},
    {"9304", "a sprite whose child render texture draws that sprite",
     "local s = CCSprite:create()\n"
     "local rt = CCRenderTexture:create(4, 4)\n"
     "s:addChild(rt)\n"
     "rt:setSprite(s)\n"
     "sceneControllerLayer():addChild(s)",
     "CCRenderTexture: setSprite: the sprite is this node or one of its parents; refused"},
    {"9305", "100,000 render textures, each drawing a sprite whose child is the one before",
     "local node = CCSprite:create()\n"
     "for i = 1, 100000 do\n"
     "  local rt = CCRenderTexture:create(1, 1)\n"
     "  rt:setSprite(node)\n"
     "  node = CCSprite:create()\n"
     "  node:addChild(rt)\n"
     "end\n"
     "sceneControllerLayer():addChild(node)",
     "nodes nested deeper than the nesting limit of 1000 levels; refused"},
    // The way up that the check walks is each node's parent: a script
    // cannot cut it while the parent still holds the node.
    {"9306", "a child whose link to its parent a script cut, made the parent of its parent",
     "local a = CCNode:create()\n"
     "local b = CCNode:create()\n"
     "a:addChild(b)\n"
     "b:setParent(nil)\n"
     "b:addChild(a)\n"
     "sceneControllerLayer():addChild(b)",
     "setParent: the node is still its parent's child (removeFromParent takes it away); refused"},
};

class HostileLevelRoad : public ::testing::TestWithParam<LevelRow> {};

std::string lastLineOfRun(const std::string& log) {
    const size_t end = log.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const size_t begin = log.rfind('\n', end);
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    return log.substr(from, end - from + 1);
}

// A row prints as its package id in the test's messages.
void PrintTo(const LevelRow& row, std::ostream* os) { *os << row.id; }

}  // namespace

TEST_P(HostileLevelRoad, IsRefusedWhereItIsMadeAndTheHostAnswersAfter) {
    const LevelRow& row = GetParam();
    std::string why;
    if (!sdk::glAvailable(&why)) GTEST_SKIP() << "no headless GL: " << why;
    const std::string root = hostrun::freshRoot(std::string("plugin-hostile-level-") + row.id);
    const std::string packages = root + "/device/Documents/Talvo/";
    ASSERT_EQ(std::system(("mkdir -p '" + packages + "' && cp -r '" + TALVO_PACKAGES_DIR + "/.' '" + packages + "'").c_str()),
              0);
    ASSERT_TRUE(scriptpackage::write(packages, row.id, row.setup));
    ASSERT_TRUE(talvotest::writeAll(root + "/steps.scenario",
                                    std::string("1 message ") + row.id + "\n30 message 4524\n"));
    const std::string command = talvotest::shellQuoted(TALVO_SPRINGBOARD) + " --device-root " +
                                talvotest::shellQuoted(root + "/device") + " --frames 40 --scenario " +
                                talvotest::shellQuoted(root + "/steps.scenario");
    const auto started = std::chrono::steady_clock::now();
    const hostrun::Run r = hostrun::run(command, root + "/log.txt");
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    const std::string last = lastLineOfRun(r.log);
    std::printf("[nesting] %s (%s): %s %d, %lld ms, last line: %s\n", row.id, row.what,
                WIFSIGNALED(r.status) ? "signal" : "exit",
                WIFSIGNALED(r.status) ? WTERMSIG(r.status) : (WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1), ms,
                last.c_str());
    EXPECT_TRUE(r.exitedWith(1)) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_NE(last.find(std::string("package ") + row.id + " does not play as meant: "), std::string::npos) << last;
    EXPECT_NE(last.find(row.refusal), std::string::npos) << last;
    const size_t refused = r.log.find(row.refusal);
    const size_t answered = r.log.find("message for 4524 answered, Status 1");
    EXPECT_NE(answered, std::string::npos) << "the default package's message is answered";
    EXPECT_LT(refused, answered) << "the refusal comes first";
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileLevelRoad, ::testing::ValuesIn(kLevelRows),
                         [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.id); });

#endif
