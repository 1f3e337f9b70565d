#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "LuaHarness.h"
#include "CCLuaEngine.h"
#include "CCLuaValueCrossing.h"
#include "EngineGL.h"
#include "LogCapture.h"
#include "SwfNodeStage.h"
#include "TestGL.h"
#include "base/swfplayer_log.h"
#include "cocoa/CCPoolManager.h"
#include "cocoa/CCSet.h"
#include "lua.hpp"
#include "node/ZEZavoDAV.h"
#include "node/ZUZAVNode.h"
#include "runtime/swfplayer_movie_root.h"
#include "script/swfplayer_object.h"
#include "script/swfplayer_player.h"
#include "script_support/CCScriptSupport.h"
#include "support/PackageMemory.h"
#include "tolua_fix.h"
#include "touch_dispatcher/CCTouch.h"

using namespace talvo2d;

namespace {

// A node over the bridge movie, on a parent, with the Lua engine in
// place. The movie's first update runs its second frame (the call of
// the Lua side), the next one its third (the request to be removed).
class SwfNodeTest : public SwfNodeStage {
protected:
    SwfNodeTest() : SwfNodeStage("swfnode") {}

    void SetUp() override
    {
        SwfNodeStage::SetUp();
        parent = CCNode::create();
        parent->retain();
    }

    void TearDown() override
    {
        CC_SAFE_RELEASE_NULL(parent);
        SwfNodeStage::TearDown();
    }

    // The node, playing, held by the parent alone.
    ZUZAVNode* playingNode()
    {
        ZUZAVNode* node = ZUZAVNode::create("bridge.swf");
        if (!node) return nullptr;
        parent->addChild(node);
        node->runAction();
        CCPoolManager::sharedPoolManager()->pop();
        return node;
    }

    // Registers the Lua function that the expression evaluates to as the
    // class-wide handler of the movie's calls.
    void setHandler(const std::string& function)
    {
        ASSERT_EQ(0, luaL_dostring(L, ("return " + function).c_str())) << lua_tostring(L, -1);
        ZUZAVNode::registerASCallLuaScriptHandler(toluafix_ref_function(L, lua_gettop(L), 0));
        lua_settop(L, 0);
    }

    void setGlobalNode(const char* name, CCNode* node)
    {
        toluafix_pushusertype_ccobject(L, static_cast<int>(node->m_uID), &node->m_nLuaID, node, "CCNode");
        lua_setglobal(L, name);
    }

    // Updates the node until the log holds the text (the movie's own
    // first frames pass before its scripts reach it); false when ten
    // frames were not enough.
    bool updateUntil(ZUZAVNode* node, talvotest::LogCapture& log, const std::string& text)
    {
        for (int i = 0; i < 10 && !log.contains(text); ++i) node->update(kFrame);
        return log.contains(text);
    }

    CCNode* parent = nullptr;
    static constexpr float kFrame = 0.1f;
};

TEST_F(SwfNodeTest, TheMovieCallsLuaAndUsesTheAnswer)
{
    talvotest::LogCapture log;
    setHandler("function(key, arg) print_seen = key .. ' count=' .. tostring(arg.count) return {color = 16711680} end");
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(updateUntil(node, log, "[trace] after the call")) << log.all();
    EXPECT_TRUE(log.contains("AS Call Lua begin key: tap"));
    EXPECT_TRUE(log.contains("[trace] colour 16711680"));
    lua_getglobal(L, "print_seen");
    EXPECT_STREQ("tap count=1", lua_tostring(L, -1));
    lua_pop(L, 1);
}

// A downloaded movie whose script doubles a string without end: the
// movie is stopped at the string cap with one log line, its node goes on
// updating without running its scripts again, and a movie beside it
// plays on.
TEST_F(SwfNodeTest, ARunawayMovieIsStoppedAndTheMoviesBesideItPlayOn)
{
    talvotest::LogCapture log;
    ZUZAVNode* runaway = ZUZAVNode::create("runaway.swf");
    ASSERT_NE(nullptr, runaway);
    // Once the manager has read the settings: a small cap, and no time
    // budget to race it, so that the verdict does not depend on how fast
    // this build copies strings.
    const swfplayer::script_limits saved = swfplayer::get_script_limits();
    swfplayer::script_limits limits = saved;
    limits.string_limit = 1 << 20;
    limits.frame_time_ms = 3600 * 1000;
    swfplayer::set_script_limits(limits);
    parent->addChild(runaway);
    runaway->runAction();
    CCPoolManager::sharedPoolManager()->pop();
    // The player's error lines go to standard output.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 8; ++i) runaway->update(kFrame);
    const std::string errors = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos,
              errors.find("movie stopped: add would make a string of 2097152 bytes, over the limit of 1048576"))
        << errors;
    EXPECT_EQ(errors.find("movie stopped:"), errors.rfind("movie stopped:")) << "logged once";
    EXPECT_TRUE(log.contains("[trace] first frame")) << log.all();
    EXPECT_FALSE(log.contains("[trace] third frame")) << log.all();

    ZUZAVNode* other = playingNode();
    ASSERT_NE(nullptr, other);
    EXPECT_TRUE(updateUntil(other, log, "[trace] after the call")) << log.all();
    swfplayer::set_script_limits(saved);
}

// What a playing movie keeps on its script heap counts against the engine
// memory account of the package whose script made its node, whatever
// advances it later: a movie that grows its heap past the account is
// stopped with one log line before the account is over and goes on being
// advanced; an ordinary movie plays as before; and once the node is gone
// the account is back where it was.
TEST_F(SwfNodeTest, AMoviesHeapCountsAgainstItsPackagesAccount)
{
    struct Case {
        const char* movie;
        const char* stopped;  // what the stop line says; null: never stopped
        const char* reached;  // a trace the movie reaches
        const char* never;    // a trace it must not reach (null: none)
    };
    const Case cases[] = {
        {"heap_strings.swf", "adding to an array would take its heap to", "[trace] first frame",
         "[trace] third frame"},
        {"heap_objects.swf", "making an object would take its heap to", "[trace] first frame",
         "[trace] third frame"},
        {"heap_as3.swf", "adding to an array would take its heap to", "[trace] first frame", nullptr},
        {"bridge.swf", nullptr, "[trace] after the call", nullptr},
    };
    const size_t kLimit = 2 << 20;
    setHandler("function() return {} end");
    // The manager is the host's: made before any package's account is active.
    ZEZavoDAV::sharedInstance();
    // No time budget to race the heap's, so that the verdict does not
    // depend on how fast this build runs the scripts.
    const swfplayer::script_limits saved = swfplayer::get_script_limits();
    swfplayer::script_limits limits = saved;
    limits.frame_time_ms = 3600 * 1000;
    swfplayer::set_script_limits(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        const int account = PackageMemory::openAccount(kLimit, [] {});
        talvotest::LogCapture log;
        const int before = PackageMemory::setActive(account);
        ZUZAVNode* node = ZUZAVNode::create(c.movie);
        PackageMemory::setActive(before);
        if (!node) {
            ADD_FAILURE() << "no node";
            PackageMemory::closeAccount(account);
            continue;
        }
        parent->addChild(node);
        node->runAction();
        CCPoolManager::sharedPoolManager()->pop();
        swfplayer::player* player = node->getPlayer();
        auto* root = static_cast<swfplayer::movie_root*>(player->get_root());
        testing::internal::CaptureStdout();
        for (int i = 0; i < 4; ++i) node->update(kFrame);
        // Frames go on after a stop: the timeline still moves.
        std::set<int> frames;
        for (int i = 0; i < 4; ++i) {
            node->update(kFrame);
            frames.insert(root->get_current_frame());
        }
        const std::string errors = testing::internal::GetCapturedStdout();
        EXPECT_GT(frames.size(), 1u);
        EXPECT_GT(player->heap_charged(), 0) << "the heap is charged";
        // The account is the heap's growth, which holds more than the
        // movie's heap counts (the objects' own blocks): past the limit by
        // at most what one frame's refused growth left.
        EXPECT_LE(PackageMemory::used(account), kLimit + kLimit / 2);
        if (c.stopped) {
            const std::string line = std::string("movie stopped: ") + c.stopped + " ";
            const size_t at = errors.find(line);
            ASSERT_NE(std::string::npos, at) << errors;
            // Stopped near the account's limit, not before.
            EXPECT_GT(std::atoll(errors.c_str() + at + line.size()), static_cast<long long>(kLimit / 2)) << errors;
            EXPECT_NE(std::string::npos,
                      errors.find("bytes, more than its package's engine memory allows; its scripts no longer run"))
                << errors;
            EXPECT_EQ(at, errors.rfind("movie stopped:")) << "logged once";
        } else {
            EXPECT_EQ(std::string::npos, errors.find("movie stopped:")) << errors;
            EXPECT_LT(PackageMemory::used(account), kLimit / 2);
        }
        EXPECT_TRUE(log.contains(c.reached)) << log.all();
        if (c.never) {
            EXPECT_FALSE(log.contains(c.never)) << log.all();
        }
        parent->removeChild(node, true);
        EXPECT_EQ(0u, ZEZavoDAV::sharedInstance()->liveNodeCount());
        EXPECT_LT(PackageMemory::used(account), kLimit / 8) << "what the movie held given back";
        PackageMemory::closeAccount(account);
    }
    swfplayer::set_script_limits(saved);
}

TEST_F(SwfNodeTest, AHandlerThatRaisesGivesTheMovieUndefinedAndTheMovieGoesOn)
{
    talvotest::LogCapture log;
    setHandler("function() error('handler broke') end");
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(updateUntil(node, log, "[trace] after the call")) << log.all();
    EXPECT_TRUE(log.contains("handler broke"));
    EXPECT_TRUE(log.contains("asCallLua[the Lua handler gave no answer]"));
    EXPECT_TRUE(log.contains("[trace] colour undefined"));
}

// The handler's answer holds functions, which the movie has no value for:
// they arrive undefined, said once for the answer at the handler's line,
// and the rest of the answer crosses.
TEST_F(SwfNodeTest, FunctionsInTheHandlersAnswerAreSaidOnceAtTheHandlersLine)
{
    talvotest::LogCapture log;
    setHandler("function(key, arg)\n return {color = 16711680, a = print, b = function() end} end");
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(updateUntil(node, log, "[trace] after the call")) << log.all();
    EXPECT_TRUE(log.contains("[trace] colour 16711680")) << log.all();
    const std::string said = ":1: callLua(\"tap\"): a function cannot cross to the movie; it arrives undefined";
    EXPECT_TRUE(log.contains(said)) << log.all();
    EXPECT_EQ(log.all().find(said), log.all().rfind(said)) << "said once";
}

TEST_F(SwfNodeTest, RemovingTheNodeFromItsOwnCallIsDeferredUntilTheAdvanceEnds)
{
    talvotest::LogCapture log;
    setHandler("function() victim:removeFromParentAndCleanup(true) victim = nil return {color = 1} end");
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    setGlobalNode("victim", node);
    // The node may be gone after any update: stop at the one that called.
    for (int i = 0; i < 10 && !log.contains("AS Call Lua begin key: tap"); ++i) node->update(kFrame);
    // The rest of the frame's script ran on a living movie; the node went
    // only after the advance.
    const int traced = log.lineOf("[trace] after the call");
    const int destroyed = log.lineOf("ZUZAVNode::~ZUZAVNode");
    ASSERT_GE(traced, 0) << log.all();
    ASSERT_GE(destroyed, 0) << log.all();
    EXPECT_LT(traced, destroyed);
    EXPECT_EQ(0u, parent->getChildrenCount());
    EXPECT_EQ(0u, ZEZavoDAV::sharedInstance()->liveNodeCount());
}

TEST_F(SwfNodeTest, RemoveSelfReachesTheNodesDestroyEvent)
{
    talvotest::OffscreenTarget target;
    std::string why;
    if (!talvotest::openEngineTarget(target, 64, 64, &why)) GTEST_SKIP() << why;
    setHandler("function() return {} end");
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(0, luaL_dostring(L, "return function(event) events = (events or '') .. event .. ';' end"));
    node->registerScriptHandler(toluafix_ref_function(L, lua_gettop(L), 0));
    lua_settop(L, 0);
    talvotest::LogCapture log;
    ASSERT_TRUE(updateUntil(node, log, "[trace] asked to be removed")) << log.all();
    EXPECT_EQ(kCCNodeStatusDestroy, node->getStatus());
    talvotest::drawNode(parent);
    lua_getglobal(L, "events");
    const std::string events = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    EXPECT_NE(std::string::npos, events.find("destroy")) << events;
    node->unregisterScriptHandler();
    talvotest::purgeEngineGL();
}

TEST_F(SwfNodeTest, SlidesGesturesAndExitReachTheMoviesFunctions)
{
    talvotest::LogCapture log;
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    node->update(kFrame);  // the first frame registers the functions
    node->setPosition(CCPoint(0, 100));
    EXPECT_TRUE(node->luaSlideScreen(-40, 0));
    EXPECT_TRUE(log.contains("[trace] slide -40")) << log.all();
    EXPECT_TRUE(node->luaOnFling(10, 80, 100, 80, 5, 0));
    EXPECT_TRUE(log.contains("[trace] gesture fling 10,20")) << log.all();
    node->luaOnLongPress(0, 100);
    EXPECT_TRUE(log.contains("[trace] gesture longPress 0,0"));
    // The manager broadcasts to the nodes on stage only.
    EXPECT_FALSE(ZEZavoDAV::sharedInstance()->callback("slide_screen", swfplayer::as_value()));
    node->onEnter();
    EXPECT_TRUE(ZEZavoDAV::sharedInstance()->callback("slide_screen", swfplayer::as_value()));
    node->onExit();
    EXPECT_EQ(1, log.count("[trace] exit onExit"));
    EXPECT_FALSE(node->Runing());
    EXPECT_EQ(0u, ZEZavoDAV::sharedInstance()->stageNodeCount());
}

// Values cross between Lua and the movie through one pair of converters:
// a Lua list (keys 1..n) arrives as an Array and an Array leaves as a
// list, so values make the round trip unchanged; other tables arrive as
// plain objects whose member names come back as string keys.
TEST_F(SwfNodeTest, ValuesMakeTheRoundTripWithListsAsArrays)
{
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(0, luaL_dostring(L, R"(
        function dump(v)
          if type(v) ~= 'table' then return type(v) .. ':' .. tostring(v) end
          local keys = {}
          for k in pairs(v) do keys[#keys + 1] = k end
          table.sort(keys, function(a, b) return type(a) .. tostring(a) < type(b) .. tostring(b) end)
          local out = {}
          for _, k in ipairs(keys) do out[#out + 1] = type(k) .. ':' .. tostring(k) .. '=' .. dump(v[k]) end
          return '{' .. table.concat(out, ',') .. '}'
        end)")) << lua_tostring(L, -1);
    struct Case {
        const char* lua;
        bool array;          // arrives in the movie as an Array
        const char* text;    // the value's text in the movie
        const char* back;    // what returns to Lua when it is not the value itself
    };
    const Case cases[] = {
        {"{7, 8}", true, "7,8", nullptr},
        {"{'a', {'b', 'c'}}", true, "a,b,c", nullptr},
        {"{ok = true, list = {7, 8}}", false, "[object Object]", nullptr},
        {"{{x = 1}, {x = 2}}", true, "[object Object],[object Object]", nullptr},
        {"{}", false, "[object Object]", nullptr},
        {"{[1] = 1, [3] = 3}", false, "[object Object]", "{string:1=number:1,string:3=number:3}"},
        {"{[1] = 'a', [2] = 'b', x = 'c'}", false, "[object Object]",
         "{string:1=string:a,string:2=string:b,string:x=string:c}"},
        {"42", false, "42", nullptr},
        {"'text'", false, "text", nullptr},
        {"true", false, "true", nullptr},
    };
    auto dump = [this](int index) {
        lua_getglobal(L, "dump");
        lua_pushvalue(L, index < 0 ? index - 1 : index);
        EXPECT_EQ(0, lua_pcall(L, 1, 1, 0));
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return out;
    };
    for (const Case& c : cases) {
        lua_settop(L, 0);
        ASSERT_EQ(0, luaL_dostring(L, (std::string("return ") + c.lua).c_str())) << c.lua;
        const std::string original = dump(-1);
        // Small values: the crossing's count never refuses them, so it may
        // run outside a protected call here.
        talvo_lua::ValueCrossing toMovie(L, "test");
        const swfplayer::as_value v = node->LuaValue2ASObject(L, -1, toMovie);
        EXPECT_EQ(1, lua_gettop(L)) << c.lua << ": the stack is as it was";
        swfplayer::as_object* object = v.is_object() ? v.to_object() : nullptr;
        EXPECT_EQ(c.array, object != nullptr && object->is(swfplayer::AS_ARRAY)) << c.lua;
        EXPECT_EQ(std::string(c.text), std::string(v.to_tu_string().c_str())) << c.lua;
        talvo_lua::ValueCrossing toLua(L, "test");
        ZUZAVNode::ASObject2LuaValue(L, v, toLua);
        ASSERT_EQ(2, lua_gettop(L)) << c.lua << ": one value pushed";
        EXPECT_EQ(c.back ? std::string(c.back) : original, dump(-1)) << c.lua;
    }
    lua_settop(L, 0);
}

TEST_F(SwfNodeTest, TouchesAreQueuedAndDeliveredOnTheNextUpdate)
{
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    node->stopAction();
    node->luaTouchBegan(10, 10);
    node->luaTouchMoved(12, 10);
    node->luaTouchCancelled(12, 10);
    // Arrive (up), press (down), drag (down), release (up).
    EXPECT_EQ(4u, node->queuedTouchCount());
    node->runAction();
    node->update(kFrame);
    EXPECT_EQ(0u, node->queuedTouchCount());
}

// Every way a touch reaches the node (the engine's dispatcher, a parent
// layer's single and set forms, scripts) queues the same mouse records
// for each phase: an arrival and a press, a drag, a release.
TEST_F(SwfNodeTest, EveryTouchEntryQueuesTheSameRecords)
{
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    node->stopAction();
    CCTouch* touch = new CCTouch();
    touch->setTouchInfo(0, 10, 10);
    CCSet* touches = new CCSet();
    touches->addObject(touch);
    struct Entry {
        const char* name;
        std::function<void()> down, move, up;
    };
    const Entry entries[] = {
        {"dispatcher", [&] { node->ccTouchBegan(touch, nullptr); }, [&] { node->ccTouchMoved(touch, nullptr); },
         [&] { node->ccTouchEnded(touch, nullptr); }},
        {"parent layer", [&] { node->nodeTouchBegan(touch); }, [&] { node->nodeTouchMoved(touch); },
         [&] { node->nodeTouchEnded(touch); }},
        {"parent layer, set", [&] { node->nodeTouchesBegan(touches); }, [&] { node->nodeTouchesMoved(touches); },
         [&] { node->nodeTouchesEnded(touches); }},
        {"script", [&] { node->luaTouchBegan(10, 10); }, [&] { node->luaTouchMoved(10, 10); },
         [&] { node->luaTouchEnded(10, 10); }},
    };
    for (const Entry& e : entries) {
        const unsigned int before = node->queuedTouchCount();
        e.down();
        EXPECT_EQ(before + 2, node->queuedTouchCount()) << e.name;
        e.move();
        EXPECT_EQ(before + 3, node->queuedTouchCount()) << e.name;
        e.up();
        EXPECT_EQ(before + 4, node->queuedTouchCount()) << e.name;
    }
    touches->release();
    touch->release();
}

TEST_F(SwfNodeTest, AMissingMovieGivesNoNodeAndAnUnmappedManagerIsNotBroughtBackByANode)
{
    talvotest::LogCapture log;
    EXPECT_EQ(nullptr, ZUZAVNode::create("missing.swf"));
    EXPECT_TRUE(log.contains("ZUZAVNode::initWithSWFFile[failed][missing.swf]"));

    ZUZAVNode* node = ZUZAVNode::create("bridge.swf");
    ASSERT_NE(nullptr, node);
    node->retain();
    ZEZavoDAV::end();
    EXPECT_EQ(nullptr, ZEZavoDAV::existingInstance());
    node->release();
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(nullptr, ZEZavoDAV::existingInstance());
}

TEST_F(SwfNodeTest, ScaleAndRotationKeepTheOwnAnchorInPlace)
{
    ZUZAVNode* node = playingNode();
    ASSERT_NE(nullptr, node);
    // 200 x 100 pixels: 0.05 pixels per twip, y downward.
    EXPECT_FLOAT_EQ(0.05f, node->scaleX());
    EXPECT_FLOAT_EQ(-0.05f, node->scaleY());
    EXPECT_FLOAT_EQ(1.0f, node->getScale());
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setScale(2);
    const CCPoint& p = node->CCSprite::getPosition();
    EXPECT_NEAR(-100.0f, p.x, 0.1f);
    EXPECT_NEAR(50.0f, p.y, 0.1f);
    node->setFlashRotation(30);
    node->setRotation(90);
    EXPECT_FLOAT_EQ(60.0f, node->CCSprite::getRotation());
    EXPECT_FLOAT_EQ(90.0f, node->getRotation());
}

}  // namespace
