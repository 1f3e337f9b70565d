// What is particular to the coloured node and the layer wrappers: which
// overloads reach the script, the interfaces, and the engine's inner calls.
#include "WrapperTestSupport.h"

#include "CCDirector.h"
#include "base_nodes/CCRGBAProtocol.h"
#include "keypad_dispatcher/CCKeypadDelegate.h"
#include "layers_scenes_transitions_nodes/CCLayerGradient.h"
#include "platform/CCAccelerometerDelegate.h"
#include "wrappers/Lua__CCLayer.h"
#include "wrappers/Lua__CCLayerColor.h"
#include "wrappers/Lua__CCLayerGradient.h"
#include "wrappers/Lua__CCLayerRGBA.h"
#include "wrappers/Lua__CCNodeRGBA.h"

using namespace talvo2d;

namespace {

// Tests build one script-made wrapper through make, install Lua overrides on the global obj, drive
// the object from C++ and compare calls() with the calls expected to reach Lua. An override made
// by record logs the call and goes no further, so the engine's own effect is missing unless an
// override calls the prefixed base method, such as CCNodeRGBA__setOpacity. The fixture gives up
// the object through made, which holds a single pointer, so make should run once per test.
class FamilyTest : public WrapperTest {
protected:
    template <class W>
    W* make(const char* cls)
    {
        // obj is bound to itself as the script instance, so functions assigned to it afterwards
        // become the wrapper's overrides. record leaves self out of its count but counts nils: one
        // point argument logs as "setPosition:1".
        run(std::string("obj = ") + cls + ":new() obj:tolua__set_instance(obj) calls = {} "
            "function record(name) return function(self, ...) "
            "  calls[#calls+1] = name .. ':' .. select('#', ...) end end");
        W* w = global<W>("obj");
        made = w;
        return w;
    }
    void TearDown() override
    {
        // Needs the Lua state, so it runs before the base TearDown. made stays null in a test that
        // does not call make, such as the gradient one.
        run("obj = nil calls = nil");
        if (made) made->release();
        WrapperTest::TearDown();
    }
    std::string calls() { return text("table.concat(calls, ' ')"); }
    CCObject* made = nullptr;
};

TEST_F(FamilyTest, ColouredNodeForwardsOnlyTheFirstOverload)
{
    Lua__CCNodeRGBA* n = make<Lua__CCNodeRGBA>("Lua__CCNodeRGBA");
    run("obj.setPosition = record('setPosition') obj.addChild = record('addChild') "
        "obj.removeChild = record('removeChild')");
    n->setPosition(1.f, 2.f);  // the engine's two-float form, then the forwarded point form
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    n->addChild(a, 3);         // engine form: no script call
    n->addChild(b);            // forwarded: the override swallows it
    n->removeChild(a, true);   // engine form
    // The (a, 3) and (a, true) calls leave no entry, though overrides of both names are installed.
    EXPECT_EQ("setPosition:1 addChild:1", calls());
    EXPECT_EQ(nullptr, b->getParent());
    EXPECT_EQ(nullptr, a->getParent());
}

TEST_F(FamilyTest, ColourCallsThroughTheProtocolReachTheScript)
{
    Lua__CCNodeRGBA* n = make<Lua__CCNodeRGBA>("Lua__CCNodeRGBA");
    run("function obj:setOpacity(o) calls[#calls+1] = o self:CCNodeRGBA__setOpacity(o / 2) end");
    CCRGBAProtocol* p = n;
    // The virtual call lands in the script, which logs 200 and hands 200 / 2 = 100 to the engine.
    // The prefixed getter below reads that value without asking the script.
    p->setOpacity(200);
    EXPECT_EQ("200", calls());
    EXPECT_EQ(100, n->CCNodeRGBA__getOpacity());
}

TEST_F(FamilyTest, OpacityResultsKeepTheLowEightBits)
{
    Lua__CCLayerRGBA* l = make<Lua__CCLayerRGBA>("Lua__CCLayerRGBA");
    // A script result loses its fraction and is then cut to one byte: 300 - 256 = 44, 256 wraps to
    // 0, -1 becomes 255. A nil result reads as 0.
    const struct {
        const char* ret;
        int expected;
    } cases[] = {{"300", 44}, {"256", 0}, {"-1", 255}, {"nil", 0}, {"254.9", 254}};
    for (const auto& c : cases) {
        run(std::string("function obj:getOpacity() return ") + c.ret + " end");
        EXPECT_EQ(c.expected, l->getOpacity()) << c.ret;
    }
}

TEST_F(FamilyTest, LayerKeypadAndAccelerometerReachTheScriptTouchesDoNot)
{
    Lua__CCLayer* l = make<Lua__CCLayer>("Lua__CCLayer");
    run("obj.keyBackClicked = record('keyBackClicked') obj.didAccelerate = record('didAccelerate') "
        "obj.ccTouchBegan = record('ccTouchBegan') obj.onDown = record('onDown')");
    CCKeypadDelegate* k = l;
    k->keyBackClicked();
    CCAcceleration sample{0.1, 0.2, 0.3, 4};
    CCAccelerometerDelegate* a = l;
    a->didAccelerate(&sample);
    // These two have overrides installed as well, so an empty log for them shows that the wrapper
    // does not forward them.
    l->ccTouchBegan(nullptr, nullptr);
    l->onDown(CCPoint(1, 1));
    EXPECT_EQ("keyBackClicked:0 didAccelerate:1", calls());
}

TEST_F(FamilyTest, LayerInitSetsTheContentSizeThroughTheScript)
{
    Lua__CCLayer* l = make<Lua__CCLayer>("Lua__CCLayer");
    // Installed before init because the call to catch is the one init makes itself. The recorder
    // swallows the size, and init must still succeed.
    run("obj.setContentSize = record('setContentSize')");
    EXPECT_TRUE(l->init());
    EXPECT_EQ("setContentSize:1", calls());
    run("calls = {} obj.setTouchEnabled = record('setTouchEnabled') obj.setPosition = record('setPosition')");
    // The prefixed call runs the engine's setter directly and passes by the override of the same
    // name.
    l->CCLayer__setTouchEnabled(true);
    l->setPosition(1.f, 2.f);
    EXPECT_EQ("setPosition:1", calls());
    l->CCLayer__setTouchEnabled(false);
}

TEST_F(FamilyTest, ColourLayerInitCallsInitWithColorWithTheWindowSize)
{
    Lua__CCLayerColor* l = make<Lua__CCLayerColor>("Lua__CCLayerColor");
    // The count is 3 whatever arrives, since it covers three named parameters. A missing w or h
    // would turn into 0 and show up in the width check below.
    run("function obj:initWithColor(c, w, h) calls[#calls+1] = select('#', c, w, h) "
                "  return self:CCLayerColor__initWithColor(c, w or 0, h or 0) end "
        "obj.setShaderProgram = record('setShaderProgram')");
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    EXPECT_TRUE(l->init());
    EXPECT_EQ("3 setShaderProgram:1", calls());
    // The qualified call reads the node's stored size without virtual dispatch.
    EXPECT_FLOAT_EQ(win.width, l->CCNode::getContentSize().width);
    EXPECT_FALSE(l->CCLayerColor__isOpacityModifyRGB());
    ccBlendFunc bf = l->getBlendFunc();
    EXPECT_EQ(static_cast<GLenum>(GL_SRC_ALPHA), bf.src);
}

TEST_F(FamilyTest, GradientWrapperBindingIsRefusedOnAPlainGradient)
{
    CCLayerGradient* g = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255));
    // The plain gradient is pushed under the wrapper's type name, so Lua finds the wrapper's
    // methods on an object that is not a wrapper. Binding an instance must then raise an error,
    // while the prefixed engine methods still work on it.
    tolua_pushusertype(L, g, "Lua__CCLayerGradient");
    lua_setglobal(L, "g");
    run("ok, msg = pcall(function() g:tolua__set_instance({}) end)");
    EXPECT_EQ("false", text("ok"));
    run("g:CCLayerGradient__setCompressedInterpolation(false) v = g:CCLayerGradient__isCompressedInterpolation()");
    EXPECT_EQ("false", text("v"));
    // No creator of its own; the colour layer's, reached through the base
    // classes, refuses the gradient wrapper's class table.
    EXPECT_EQ("nil", text("rawget(Lua__CCLayerGradient, 'new')"));
    run("ok, msg = pcall(function() return Lua__CCLayerGradient:new() end)");
    EXPECT_EQ("false", text("ok"));
    EXPECT_NE(std::string::npos, text("msg").find("error in function 'new'."));
    run("g = nil");
}

}  // namespace
