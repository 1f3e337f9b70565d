// The sprite and sprite batch wrappers: which overloads reach the script,
// the texture interface, and a script sprite in a rendered frame.
#include "TestGL.h"
#include "Golden.h"
#include "WrapperTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

#include "EAGL/EAGLContext.h"
#include "ImageIO/SDKPNGWriter.h"
#include "base_nodes/CCTextureProtocol.h"
#include "kmath/GL/kmGL.h"
#include "kmath/kmMat4.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "textures/CCTexture2D.h"
#include "wrappers/Lua__CCSprite.h"
#include "wrappers/Lua__CCSpriteBatchNode.h"

using namespace talvo2d;

namespace {

// Like the layer tests' fixture, but record logs the Lua type of each argument, which tells
// overloads of one name apart. make creates and binds the global obj, a test puts recorders on it
// and calls it through C++ base pointers, and calls() joins the log for comparison. A recorder
// does not call the engine, so a recorded operation has no effect on the object. made holds one
// pointer, so a second object in a test needs its own release.
class SpriteWrapperTest : public WrapperTest {
protected:
    template <class W>
    W* make(const char* cls)
    {
        // The extra parentheses around select(i, ...) cut its result to one value. Nil arguments
        // are kept as the string 'nil', so table.concat never meets a hole.
        run(std::string("obj = ") + cls + ":new() obj:tolua__set_instance(obj) calls = {} "
            "function record(name) return function(self, ...) "
            "  local t = {} for i = 1, select('#', ...) do t[i] = type((select(i, ...))) end "
            "  calls[#calls+1] = name .. '(' .. table.concat(t, ',') .. ')' end end");
        W* w = global<W>("obj");
        made = w;
        return w;
    }
    void TearDown() override
    {
        run("obj = nil calls = nil");
        if (made) made->release();
        WrapperTest::TearDown();
    }
    std::string calls() { return text("table.concat(calls, ' ')"); }
    CCObject* made = nullptr;
};

TEST_F(SpriteWrapperTest, RemoveChildOverrideAlwaysGetsTheCleanupForm)
{
    Lua__CCSprite* s = make<Lua__CCSprite>("Lua__CCSprite");
    s->init();
    CCSprite* a = CCSprite::create();
    s->addChild(a, 0, 7);
    // The recorders go in after init and addChild, so nothing those calls do can appear in the
    // log.
    run("obj.removeChild = record('removeChild') obj.setPosition = record('setPosition')");
    CCNode* node = s;  // the kept forms are the node's
    node->removeChild(a);           // the engine's one-argument form
    // The recorder swallowed the first removal, so the child is still attached and can be found by
    // its tag 7.
    node->removeChildByTag(7, true);  // kept form, through removeChild with cleanup
    node->setPosition(1.f, 2.f);
    EXPECT_EQ("removeChild(userdata,boolean) removeChild(userdata,boolean) setPosition(userdata)", calls());
    // The prefixed call goes past the recorder and really detaches the child.
    s->CCSprite__removeChild(a, true);
}

TEST_F(SpriteWrapperTest, InitGoesThroughInitWithTexture)
{
    Lua__CCSprite* s = make<Lua__CCSprite>("Lua__CCSprite");
    // init passes no rotation flag, so rot is nil and the first pass calls the engine's
    // two-argument form. That form calls the three-argument one, which comes back here with rot
    // set and ends the chain. Testing rot against nil matters, because a plain truth test would
    // take false for a missing argument and repeat the two-argument call without end.
    run("function obj:initWithTexture(t, r, rot) calls[#calls+1] = tostring(t) .. ':' .. select('#', t, r, rot) "
        "  if rot == nil then return self:CCSprite__initWithTexture(t, r) end "
        "  return self:CCSprite__initWithTexture(t, r, rot) end");
    EXPECT_TRUE(s->init());
    // Two entries for the two passes. Each shows 3 because the count covers the named parameters,
    // nil or not, and the texture is nil both times.
    EXPECT_EQ("nil:3 nil:3", calls());
}

TEST_F(SpriteWrapperTest, BlendFunctionStaysTheSpritesTextureReachesTheScript)
{
    Lua__CCSprite* s = make<Lua__CCSprite>("Lua__CCSprite");
    s->init();
    // The getter override returns a number, not a blend function, so it would be noticed if the
    // wrapper consulted it. The log below holds setTexture alone.
    run("obj.setBlendFunc = record('setBlendFunc') obj.getBlendFunc = function() return 1 end "
        "obj.setTexture = record('setTexture')");
    CCTextureProtocol* p = s;
    ccBlendFunc bf = {GL_ONE, GL_ZERO};
    p->setBlendFunc(bf);
    EXPECT_EQ(static_cast<GLenum>(GL_ONE), p->getBlendFunc().src);
    p->setTexture(nullptr);
    EXPECT_EQ("setTexture(nil)", calls());
}

TEST_F(SpriteWrapperTest, BatchForwardsItsBlendFunction)
{
    Lua__CCSpriteBatchNode* b = make<Lua__CCSpriteBatchNode>("Lua__CCSpriteBatchNode");
    run("obj.setBlendFunc = record('setBlendFunc') "
        "function obj:getBlendFunc() return self:CCSpriteBatchNode__getBlendFunc() end");
    CCBlendProtocol* p = b;
    ccBlendFunc bf = {GL_ONE, GL_ZERO};
    p->setBlendFunc(bf);
    EXPECT_EQ("setBlendFunc(userdata)", calls());
    // The recorder kept the first value from the engine, so it is stored here by the direct call.
    // The getter then goes through the script override and back to the engine's own.
    b->CCSpriteBatchNode__setBlendFunc(bf);
    EXPECT_EQ(static_cast<GLenum>(GL_ZERO), p->getBlendFunc().dst);
}

// Adds an offscreen GL target to the sprite fixture. GoogleTest runs TearDown even after a skip in
// SetUp, hence the isOpen check there. The base TearDown releases the sprite before closeTarget
// takes the context away.
class SpriteRenderTest : public SpriteWrapperTest {
protected:
    static const int kSize = 64;
    void SetUp() override
    {
        SpriteWrapperTest::SetUp();
        std::string why;
        if (!openTarget(kSize, &why)) GTEST_SKIP() << "no headless GL: " << why;
    }
    void TearDown() override
    {
        if (target.isOpen()) {
            run("hidden = nil");
        }
        SpriteWrapperTest::TearDown();
        closeTarget();
    }
};

TEST_F(SpriteRenderTest, ScriptSpriteShapesTheFrame)
{
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    CCTexture2D* tex = new CCTexture2D();
    ASSERT_TRUE(tex->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16)));

    // setPosition snaps to 8 points; draw fills at half opacity through
    // the engine's draw; a second sprite's visit draws nothing at all.
    Lua__CCSprite* s = make<Lua__CCSprite>("Lua__CCSprite");
    // floor(13 / 8) * 8 = 8, so the sprite covers x from 8 to 24. draw sets an absolute opacity,
    // so repeating it for many frames does not darken the sprite further.
    run("function obj:setPosition(p) self:CCSprite__setPosition(CCPoint(math.floor(p.x / 8) * 8, p.y)) end "
        "function obj:draw() self:CCSprite__setOpacity(128) self:CCSprite__draw() end "
        "hidden = Lua__CCSprite:new() hidden:tolua__set_instance(hidden) "
        "visits = 0 function hidden:visit() visits = visits + 1 end");
    // make tracks only obj, so the test itself must release hidden at the end.
    Lua__CCSprite* hidden = global<Lua__CCSprite>("hidden");
    s->initWithTexture(tex);
    hidden->initWithTexture(tex);
    s->setAnchorPoint(CCPoint(0, 0));
    hidden->setAnchorPoint(CCPoint(0, 0));
    s->setPosition(CCPoint(13, 8));  // snapped to (8, 8)
    hidden->setPosition(CCPoint(40, 40));
    CCNode* root = CCNode::create();
    root->addChild(s);
    root->addChild(hidden);

    // Each frame calls several overrides. One value left on the Lua stack by any of them would
    // change the depth and stop the test at that frame.
    const int depth = lua_gettop(L);
    for (int i = 0; i < 1000; ++i) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit();
        ASSERT_EQ(depth, lua_gettop(L)) << "frame " << i;
    }
    EXPECT_EQ(1000, number("visits"));
    const talvotest::Image frame = target.read();
    auto at = [&](int x, int y) { return talvotest::atGL(frame, x, y); };
    // White at opacity 128 over black gives about 128. The point x = 10 also lies left of 13,
    // where an unsnapped sprite would begin.
    EXPECT_NEAR(128, at(10, 10)[0], 3);  // the half-opacity sprite at (8, 8)
    EXPECT_EQ(0, at(25, 10)[0]);          // ends at x = 24, not 29
    EXPECT_EQ(0, at(45, 45)[0]);          // the sprite whose visit draws nothing

    // Tolerance: 2 levels per channel, on no pixel.
    EXPECT_TRUE(talvotest::matchesGolden(frame, talvotest::goldenPath("wrappers_sprite_frame.png"), talvotest::Tolerance{2, 0}));

    // Both sprites leave the tree before the test drops its references. s itself is released by
    // TearDown through made.
    root->removeAllChildrenWithCleanup(true);
    hidden->release();
    tex->release();
}

}  // namespace
