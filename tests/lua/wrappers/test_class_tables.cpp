// The wrapper classes' tables in the engine's package: every base call is
// there under its name, answers only on its own wrapper type, and the
// creators make plain, collectable handles.
#include "WrapperTestSupport.h"

#include "wrappers/Lua__CCNode.h"

using namespace talvo2d;

namespace {

// Checks the wrapper classes from the script side by building short Lua calls and reading back
// their results or error texts. A table of class names and base calls drives two loops: one passes
// each base call a plain node and expects a refusal, the other tries the creators and then looks
// at who owns the objects. The remaining tests cover string construction, false wrapper types,
// overload choice and bad calls. Values pass between Lua and C++ through globals, so a test clears
// its globals and gives back the references that belong to it.
class ClassTableTest : public WrapperTest {
protected:
    // Runs code that must fail and returns the message.
    std::string failure(const std::string& code)
    {
        // The code becomes the body of a function, so it must be a statement, such as a call. A
        // syntax error would stop the whole chunk from compiling and would not be caught by this
        // pcall. The globals ok and msg are overwritten by each use.
        run("ok, msg = pcall(function() " + code + " end)");
        // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
        // returns a value. When the code does not fail, the test is marked as failed and still
        // goes on to read msg.
        EXPECT_EQ("false", text("ok")) << code;
        return text("msg");
    }
};

// One row of the list that the two loops walk: a wrapper class and the base calls that must answer
// in its table.
struct WrapperClass {
    // Used both as a Lua expression that reaches the class table and as the type name expected
    // from tolua.type, so it must match the registered name exactly.
    const char* name;
    // The tests do not check the order. The binding operation tolua__set_instance is left out,
    // since the loop looks for it separately on each class.
    std::vector<const char*> baseCalls;  // in registration order
};

// The names here carry the engine class as prefix, so Lua__CCSprite lists CCSprite__setScale where
// Lua__CCNode lists CCNode__setScale. The checks go from this list to the package and not back: a
// new class or base call is covered by the loops only once it is added here.
const WrapperClass kClasses[] = {
    {"Lua__CCObject", {"CCObject__isEqual", "CCObject__update"}},
    {"Lua__CCString", {"CCString__isEqual"}},
    {"Lua__CCNode",
     {"CCNode__init", "CCNode__getFPS", "CCNode__setFPS", "CCNode__setZOrder", "CCNode__getZOrder",
      "CCNode__setVertexZ", "CCNode__getVertexZ", "CCNode__setScaleX", "CCNode__getScaleX", "CCNode__setScaleY",
      "CCNode__getScaleY", "CCNode__setScale", "CCNode__getScale", "CCNode__setPosition", "CCNode__getPosition",
      "CCNode__setPositionX", "CCNode__getPositionX", "CCNode__setPositionY", "CCNode__getPositionY",
      "CCNode__setSkewX", "CCNode__getSkewX", "CCNode__setSkewY", "CCNode__getSkewY", "CCNode__setAnchorPoint",
      "CCNode__getAnchorPoint", "CCNode__getAnchorPointInPoints", "CCNode__setContentSize",
      "CCNode__getContentSize", "CCNode__getTouchableRect", "CCNode__setVisible", "CCNode__isVisible",
      "CCNode__setRotation", "CCNode__getRotation", "CCNode__setRotationX", "CCNode__getRotationX",
      "CCNode__setRotationY", "CCNode__getRotationY", "CCNode__setOrderOfArrival", "CCNode__getOrderOfArrival",
      "CCNode__setGLServerState", "CCNode__getGLServerState", "CCNode__ignoreAnchorPointForPosition",
      "CCNode__isIgnoreAnchorPointForPosition", "CCNode__addChild", "CCNode__getChildren", "CCNode__setParent",
      "CCNode__getParent", "CCNode__removeFromParent", "CCNode__removeFromParentAndCleanup", "CCNode__removeChild",
      "CCNode__removeChildByTag", "CCNode__removeAllChildren", "CCNode__removeAllChildrenWithCleanup",
      "CCNode__reorderChild", "CCNode__sortAllChildren", "CCNode__getGrid", "CCNode__setGrid", "CCNode__getTag",
      "CCNode__setTag", "CCNode__getUserData", "CCNode__setUserData", "CCNode__getUserObject",
      "CCNode__setUserObject", "CCNode__getShaderProgram", "CCNode__setShaderProgram", "CCNode__getCamera",
      "CCNode__isRunning", "CCNode__registerScriptHandler", "CCNode__unregisterScriptHandler", "CCNode__cleanup",
      "CCNode__draw", "CCNode__visit", "CCNode__checkStatus", "CCNode__setActionManager",
      "CCNode__getActionManager", "CCNode__setScheduler", "CCNode__getScheduler", "CCNode__update",
      "CCNode__updateTransform", "CCNode__nodeToParentTransform", "CCNode__parentToNodeTransform",
      "CCNode__nodeToWorldTransform", "CCNode__worldToNodeTransform", "CCNode__addComponent",
      "CCNode__removeComponent", "CCNode__removeAllComponents", "CCNode__isClicked"}},
    {"Lua__CCNodeRGBA",
     {"CCNodeRGBA__init", "CCNodeRGBA__getOpacity", "CCNodeRGBA__getDisplayedOpacity", "CCNodeRGBA__setOpacity",
      "CCNodeRGBA__updateDisplayedOpacity", "CCNodeRGBA__isCascadeOpacityEnabled",
      "CCNodeRGBA__setCascadeOpacityEnabled", "CCNodeRGBA__getColor", "CCNodeRGBA__getDisplayedColor",
      "CCNodeRGBA__setColor", "CCNodeRGBA__updateDisplayedColor", "CCNodeRGBA__isCascadeColorEnabled",
      "CCNodeRGBA__setCascadeColorEnabled", "CCNodeRGBA__setOpacityModifyRGB", "CCNodeRGBA__isOpacityModifyRGB"}},
    {"Lua__CCSprite",
     {"CCSprite__init", "CCSprite__initWithTexture", "CCSprite__initWithSpriteFrame",
      "CCSprite__initWithSpriteFrameName", "CCSprite__initWithFile", "CCSprite__setTexture", "CCSprite__getTexture",
      "CCSprite__setScaleX", "CCSprite__setScaleY", "CCSprite__setPosition", "CCSprite__setRotation",
      "CCSprite__setRotationX", "CCSprite__setRotationY", "CCSprite__setSkewX", "CCSprite__setSkewY",
      "CCSprite__removeChild", "CCSprite__removeAllChildrenWithCleanup", "CCSprite__reorderChild",
      "CCSprite__addChild", "CCSprite__sortAllChildren", "CCSprite__setScale", "CCSprite__setVertexZ",
      "CCSprite__setAnchorPoint", "CCSprite__ignoreAnchorPointForPosition", "CCSprite__setVisible",
      "CCSprite__draw", "CCSprite__setColor", "CCSprite__updateDisplayedColor", "CCSprite__setOpacity",
      "CCSprite__setOpacityModifyRGB", "CCSprite__isOpacityModifyRGB", "CCSprite__updateDisplayedOpacity",
      "CCSprite__updateTransform", "CCSprite__getBatchNode", "CCSprite__setBatchNode", "CCSprite__setTextureRect",
      "CCSprite__setVertexRect", "CCSprite__setDisplayFrame", "CCSprite__isFrameDisplayed",
      "CCSprite__displayFrame", "CCSprite__setDisplayFrameWithAnimationName", "CCSprite__isDirty",
      "CCSprite__setDirty"}},
    {"Lua__CCSpriteBatchNode",
     {"CCSpriteBatchNode__getTexture", "CCSpriteBatchNode__setTexture", "CCSpriteBatchNode__setBlendFunc",
      "CCSpriteBatchNode__getBlendFunc", "CCSpriteBatchNode__visit", "CCSpriteBatchNode__addChild",
      "CCSpriteBatchNode__reorderChild", "CCSpriteBatchNode__removeChild",
      "CCSpriteBatchNode__removeAllChildrenWithCleanup", "CCSpriteBatchNode__sortAllChildren",
      "CCSpriteBatchNode__draw"}},
    {"Lua__CCLayer",
     {"CCLayer__init", "CCLayer__didAccelerate", "CCLayer__registerScriptTouchHandler",
      "CCLayer__unregisterScriptTouchHandler", "CCLayer__isTouchEnabled", "CCLayer__setTouchEnabled",
      "CCLayer__setTouchMode", "CCLayer__getTouchMode", "CCLayer__setTouchPriority", "CCLayer__getTouchPriority",
      "CCLayer__isAccelerometerEnabled", "CCLayer__setAccelerometerEnabled", "CCLayer__setAccelerometerInterval",
      "CCLayer__isKeypadEnabled", "CCLayer__setKeypadEnabled", "CCLayer__keyBackClicked",
      "CCLayer__keyMenuClicked"}},
    {"Lua__CCLayerRGBA",
     {"CCLayerRGBA__init", "CCLayerRGBA__getOpacity", "CCLayerRGBA__getDisplayedOpacity",
      "CCLayerRGBA__setOpacity", "CCLayerRGBA__updateDisplayedOpacity", "CCLayerRGBA__isCascadeOpacityEnabled",
      "CCLayerRGBA__setCascadeOpacityEnabled", "CCLayerRGBA__getColor", "CCLayerRGBA__getDisplayedColor",
      "CCLayerRGBA__setColor", "CCLayerRGBA__updateDisplayedColor", "CCLayerRGBA__isCascadeColorEnabled",
      "CCLayerRGBA__setCascadeColorEnabled", "CCLayerRGBA__setOpacityModifyRGB", "CCLayerRGBA__isOpacityModifyRGB"}},
    {"Lua__CCLayerColor",
     {"CCLayerColor__draw", "CCLayerColor__setContentSize", "CCLayerColor__init", "CCLayerColor__initWithColor",
      "CCLayerColor__setOpacityModifyRGB", "CCLayerColor__isOpacityModifyRGB", "CCLayerColor__setColor",
      "CCLayerColor__setOpacity"}},
    {"Lua__CCLayerGradient",
     {"CCLayerGradient__init", "CCLayerGradient__initWithColor", "CCLayerGradient__setCompressedInterpolation",
      "CCLayerGradient__isCompressedInterpolation"}},
    {"Lua__CCParticleSystem",
     {"CCParticleSystem__getGravity", "CCParticleSystem__setGravity", "CCParticleSystem__getSpeed",
      "CCParticleSystem__setSpeed", "CCParticleSystem__getSpeedVar", "CCParticleSystem__setSpeedVar",
      "CCParticleSystem__getTangentialAccel", "CCParticleSystem__setTangentialAccel",
      "CCParticleSystem__getTangentialAccelVar", "CCParticleSystem__setTangentialAccelVar",
      "CCParticleSystem__getRadialAccel", "CCParticleSystem__setRadialAccel",
      "CCParticleSystem__getRadialAccelVar", "CCParticleSystem__setRadialAccelVar",
      "CCParticleSystem__getRotationIsDir", "CCParticleSystem__setRotationIsDir",
      "CCParticleSystem__getStartRadius", "CCParticleSystem__setStartRadius",
      "CCParticleSystem__getStartRadiusVar", "CCParticleSystem__setStartRadiusVar",
      "CCParticleSystem__getEndRadius", "CCParticleSystem__setEndRadius", "CCParticleSystem__getEndRadiusVar",
      "CCParticleSystem__setEndRadiusVar", "CCParticleSystem__getRotatePerSecond",
      "CCParticleSystem__setRotatePerSecond", "CCParticleSystem__getRotatePerSecondVar",
      "CCParticleSystem__setRotatePerSecondVar", "CCParticleSystem__setScale", "CCParticleSystem__setRotation",
      "CCParticleSystem__setScaleX", "CCParticleSystem__setScaleY", "CCParticleSystem__isActive",
      "CCParticleSystem__isBlendAdditive", "CCParticleSystem__setBlendAdditive",
      "CCParticleSystem__isAutoRemoveOnFinish", "CCParticleSystem__setAutoRemoveOnFinish",
      "CCParticleSystem__initWithTotalParticles", "CCParticleSystem__updateQuadWithParticle",
      "CCParticleSystem__postStep", "CCParticleSystem__update", "CCParticleSystem__updateWithNoTime"}},
    {"Lua__CCParticleSystemQuad",
     {"CCParticleSystemQuad__initWithTotalParticles", "CCParticleSystemQuad__setTexture",
      "CCParticleSystemQuad__updateQuadWithParticle", "CCParticleSystemQuad__postStep",
      "CCParticleSystemQuad__draw", "CCParticleSystemQuad__setBatchNode",
      "CCParticleSystemQuad__setTotalParticles"}},
    {"Lua__CCParticleBatchNode",
     {"CCParticleBatchNode__addChild", "CCParticleBatchNode__removeChild", "CCParticleBatchNode__reorderChild",
      "CCParticleBatchNode__draw", "CCParticleBatchNode__getTexture", "CCParticleBatchNode__setTexture",
      "CCParticleBatchNode__setBlendFunc", "CCParticleBatchNode__getBlendFunc"}},
    {"Lua__CCParticleFire", {"CCParticleFire__initWithTotalParticles"}},
    {"Lua__CCParticleFireworks", {"CCParticleFireworks__initWithTotalParticles"}},
    {"Lua__CCParticleSun", {"CCParticleSun__initWithTotalParticles"}},
    {"Lua__CCParticleGalaxy", {"CCParticleGalaxy__initWithTotalParticles"}},
    {"Lua__CCParticleFlower", {"CCParticleFlower__initWithTotalParticles"}},
    {"Lua__CCParticleMeteor", {"CCParticleMeteor__initWithTotalParticles"}},
    {"Lua__CCParticleSpiral", {"CCParticleSpiral__initWithTotalParticles"}},
    {"Lua__CCParticleExplosion", {"CCParticleExplosion__initWithTotalParticles"}},
    {"Lua__CCParticleSmoke", {"CCParticleSmoke__initWithTotalParticles"}},
    {"Lua__CCParticleSnow", {"CCParticleSnow__initWithTotalParticles"}},
    {"Lua__CCParticleRain", {"CCParticleRain__initWithTotalParticles"}},
};

// A base call refuses a plain engine object as self, with its own name in
// the error; so every name in the list is there and is a base call.
TEST_F(ClassTableTest, EveryBaseCallIsRegisteredAndRefusesAPlainNode)
{
    // One node serves all the calls, since each must refuse it before acting on it. The global
    // keeps its handle reachable while the loops run.
    run("plain = CCNode:create()");
    for (const WrapperClass& c : kClasses) {
        EXPECT_EQ("function", text((std::string("type(") + c.name + ".tolua__set_instance)").c_str())) << c.name;
        for (const char* call : c.baseCalls) {
            // The call is written with a dot, so that the plain node itself arrives as self: the
            // first one for the node wrapper is Lua__CCNode.CCNode__init(plain).
            const std::string msg = failure(std::string(c.name) + "." + call + "(plain)");
            // A missing name would fail as well, but with Lua's message about calling a nil value,
            // so the text has to be compared. The closing quote matters too: without it, an error
            // from CCNode__setScaleX would pass for CCNode__setScale.
            EXPECT_NE(std::string::npos, msg.find(std::string("error in function '") + call + "'."))
                << c.name << "." << call << " gave " << msg;
        }
    }
    run("plain = nil");
}

// The creators: new keeps the object for the script and registers its
// handle (so that the handle is cut loose when the script gives the object
// back); new_local and the class call hand it to the collector and stay
// plain handles.
TEST_F(ClassTableTest, CreatorsMakePlainHandles)
{
    for (const WrapperClass& c : kClasses) {
        const std::string name = c.name;
        // The gradient wrapper has no creators to try. rawget looks in the class's own table only,
        // where a normal index could climb to a parent class and find a new_local there.
        if (name == "Lua__CCLayerGradient") {
            EXPECT_EQ("nil", text("rawget(Lua__CCLayerGradient, 'new_local')"));
            continue;
        }
        // The three ways to create a wrapper, kept in separate globals because their ownership
        // differs: a is the caller's to release, b and c belong to the collector.
        run("a = " + name + ":new() b = " + name + ":new_local() c = " + name + "()");
        // One comparison covers the three types: for the node wrapper, the joined text must be
        // Lua__CCNode three times over.
        EXPECT_EQ(name + name + name, text("tolua.type(a) .. tolua.type(b) .. tolua.type(c)"));
        // A registered handle shows in the object itself: its Lua id equals its unique id. The
        // other two were not registered, and their ids stay 0.
        EXPECT_EQ(number("a.m_uID"), number("a.m_nLuaID")) << name;
        EXPECT_EQ(0, number("b.m_nLuaID + c.m_nLuaID")) << name;
        // The pointer must be fetched while the global is still set. Afterwards it is the test's
        // only way to reach the object. No pointers are kept for b and c, which the collection may
        // delete.
        CCObject* a = global<CCObject>("a");
        // Lua runs the finalizer of a userdata in one cycle and frees its memory in a later one,
        // hence two full collections.
        run("a = nil b = nil c = nil collectgarbage() collectgarbage()");
        // The count is still 1, so collecting the handle did not take away the reference made by
        // new. That reference is the test's, and the release below gives it back.
        EXPECT_EQ(1u, a->retainCount()) << name;
        a->release();
    }
}

TEST_F(ClassTableTest, StringWrapperMirrorsTheStringConstructors)
{
    // Three forms of construction: from a text, as a copy of another string, and without
    // arguments.
    run("s = Lua__CCString:new('abc') t = Lua__CCString:new_local(s) u = Lua__CCString()");
    // The expected text ends with the second separator, so u must add no characters after it.
    EXPECT_EQ("abc abc ", text("s:getCString() .. ' ' .. t:getCString() .. ' ' .. u:getCString()"));
    // Only s was made with new and needs a release. It has to happen before the global is cleared,
    // because the pointer is looked up through it. The collector takes t and u.
    global<CCObject>("s")->release();
    run("s = nil t = nil u = nil collectgarbage()");
}

// Binding an engine object that is not really a wrapper would write past
// its end, and a base call would run on the wrong class. The checked cast
// refuses to retype a plain node; a handle that reaches the bindings under
// the wrapper's type by another road is refused as an invalid self.
TEST_F(ClassTableTest, RetypedEngineObjectIsNoWrapper)
{
    // The message is matched with both type names, the real one and the one asked for, so a cast
    // that failed for another reason does not pass.
    EXPECT_NE(std::string::npos, failure("tolua.cast(CCNode:create(), 'Lua__CCNode')")
                                     .find("tolua.cast: the object is a CCNode, not a Lua__CCNode"));
    // Pushes the node under a type name given by the caller, without going through the checked
    // cast. lua_setglobal then pops the value, which leaves the stack balanced.
    tolua_pushusertype(L, CCNode::create(), "Lua__CCNode");
    lua_setglobal(L, "fake");
    EXPECT_NE(std::string::npos,
              failure("fake:tolua__set_instance(fake)").find("invalid 'self' in function 'tolua__set_instance'"));
    // The argument 3 would be a valid tag, so the only thing left to refuse is self.
    EXPECT_NE(std::string::npos, failure("fake:CCNode__setTag(3)").find("invalid 'self' in function 'CCNode__setTag'"));
    run("fake = nil");
}

TEST_F(ClassTableTest, BaseCallOverloadsFollowThePackageChain)
{
    // With a child and one number, the overload that also takes a z-order must be chosen, so the
    // child ends up at 4.
    run("n = Lua__CCNode:new() child = CCNode:create() n:CCNode__addChild(child, 4)");
    // Fetched now because n is needed in C++ after its global has been cleared.
    Lua__CCNode* n = global<Lua__CCNode>("n");
    EXPECT_EQ(4, number("child:getZOrder()"));
    // Three numbers fit no overload: the first declaration reports.
    const std::string msg = failure("n:CCNode__addChild(CCNode:create(), 1, 2, 3)");
    EXPECT_NE(std::string::npos, msg.find("error in function 'CCNode__addChild'.")) << msg;
    // Positions count self as #1 and the child as #2. The first declaration takes only a child, so
    // the number 1 at #3 is the first argument it cannot accept.
    EXPECT_NE(std::string::npos, msg.find("argument #3")) << msg;
    // The tag survives a script override of getTag through the base call.
    run("n:tolua__set_instance(n) n:CCNode__setTag(6) function n:getTag() return 1 end");
    // The two reads must differ: the base call gives the engine's stored 6, while the method call
    // finds the script's function and gives 1.
    EXPECT_EQ(6, number("n:CCNode__getTag()"));
    EXPECT_EQ(1, number("n:getTag()"));
    run("n = nil child = nil");
    // The node came from new, so it is still alive without its Lua name. The child is detached
    // first, and the release comes last because n may not be used after it.
    n->removeAllChildrenWithCleanup(true);
    n->release();
}

// What a script meets at the edges of the wrapper tables.
TEST_F(ClassTableTest, EdgesOfTheWrapperTables)
{
    // Each row pairs a statement that must fail with a fragment of its message. In the
    // set_instance row the surplus value 2 is #3, since self is #1 and the value to bind is #2.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        // Only the wrapper's own new makes wrappers.
        {"CCSprite.new(Lua__CCSprite)", "error in function 'new'."},
        {"Lua__CCNode:new_local():tolua__set_instance(1, 2)", "argument #3"},
        {"Lua__CCSprite:new_local():CCSprite__addChild(CCNode:create(), 1, 2, 3)", "argument #3"},
        // Base calls exist only on wrapper values.
        {"CCLayer:create():CCLayer__init()", "CCLayer__init"},
        // No gradient wrapper can be made.
        {"Lua__CCLayerGradient()", "Attempt to call a non-callable object."},
    };
    for (const auto& c : cases) {
        const std::string msg = failure(c.code);
        EXPECT_NE(std::string::npos, msg.find(c.text)) << c.code << " gave " << msg;
    }
    // The sprite comes from new_local, so no C++ release is needed for it. Opacity 300 is chosen
    // because it lies beyond one byte: cut to eight bits it would become 300 - 256 = 44.
    run("s = Lua__CCSprite:new_local() s:init() child = CCNode:create() s:CCSprite__addChild(child, 5) "
        "s:CCSprite__setOpacity(300)");
    EXPECT_EQ(5, number("child:getZOrder()"));
    // Past its range, the nearest opacity; never the low bits (44).
    EXPECT_EQ(255, number("s:getOpacity()"));
    // The child is detached while s can still be called; after that the globals go and the
    // collector can take the sprite.
    run("s:CCSprite__removeAllChildrenWithCleanup(true) s = nil child = nil collectgarbage()");
}

}  // namespace
